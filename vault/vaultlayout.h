#pragma once

#include <QString>
#include <string>

// Names fixed by the vault file's layout.
namespace vault {

inline constexpr const char* kFileName = "kaldrino.ini";
inline constexpr const char* kConfigSection = "config";
inline constexpr const char* kImageKey = "image";
inline constexpr const char* kPictureFolderKey = "CheminImagesPerso";
// "1" while the table window draws passwords as bullets; "0" or absent
// otherwise.
inline constexpr const char* kMaskPasswordsKey = "masquer";
// Minutes without input after which the table locks, "0" for never; absent
// or unreadable means 5 (vault/viewsettings.h).
inline constexpr const char* kLockMinutesKey = "verrouillage";
// The encrypted vault's section (vault/sealedsection.h): plain name, plain
// keys. A file that holds it is an encrypted vault.
inline constexpr const char* kSealedSection = "coffre";

// The secret section's name: EncryptText("secret"), the same at every call.
const std::string& SecretSection();

// appDir ends in a separator.
QString vaultPath(const QString& appDir);

} // namespace vault
