/*
 * Works out the scrambled secret section's name once per run, and builds the vault file's path.
 */
#include "vault/vaultlayout.h"

#include "vault/encryptdecrypt.h"

namespace vault {

const std::string& SecretSection()
{
    static const std::string name = EncryptText("secret");
    return name;
}

QString vaultPath(const QString& appDir)
{
    return appDir + QLatin1String(kFileName);
}

} // namespace vault
