#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/kaldrinoerror.h"
#include "vault/sealing.h"
#include "vault/vaultkdf.h"

class TIniFile;

// The encrypted vault's section of "kaldrino.ini" (vault::kSealedSection),
// read and written without any key. Plain keys, plain decimal numbers and
// base64; the table's ciphertext split over "table1", "table2"... of at most
// 2,000 characters each (the profile functions read 2,047), their number in
// "parties", and last "controle": a BLAKE2b-256 hash of every field, so
// that a damaged section is told from a wrong secret without any key. The
// orientation, "sens", is there only for a picture shown turned (2 to 8):
// sections written before it was kept have none, and stay valid.

inline constexpr std::uint32_t kSealedFormatVersion = 1;
inline constexpr std::size_t kMaxSealedClicks = 500;
inline constexpr int kMaxRecordedSide = 100000;
inline constexpr std::size_t kSealedPartChars = 2000;

// The data key sealed under a key derived from a secret.
using WrappedKey = std::array<unsigned char, kSealKeyBytes + kSealOverhead>;

// One way to the data key: how its key is derived, and the data key sealed
// under it.
struct KeyWrap {
    KdfParams kdf;
    KdfSalt salt {};
    WrappedKey wrapped {};
};

// What stays in clear of a click secret: the size at which and the
// orientation in which the picture was shown while the clicks were recorded
// (a photograph's EXIF orientation, 1 to 8, 1 as stored), and where each
// click lies within its cell (vault/clickcells.h).
struct ClickSecretClear {
    QSize recordedSize;
    std::vector<QPoint> offsets;
    int orientation = 1;
    friend bool operator==(const ClickSecretClear&, const ClickSecretClear&) = default;
};

// The section as read: checked, nothing decrypted.
struct SealedHeader {
    QString path; // the file read, for messages
    KeyWrap clickWrap;
    ClickSecretClear clicks;
    KeyWrap recoveryWrap;
    QByteArray table; // nonce, ciphertext, tag
};

// "Le tableau chiffré de <path> est endommagé : <reason>": a fault of
// format or checksum, or a table that does not authenticate under the key
// its wrap gave; never a wrong secret.
class SealedVaultDamaged : public KaldrinoError {
public:
    SealedVaultDamaged(const QString& path, const std::string& reason);
};

// Whether the file holds the section: then it is an encrypted vault,
// whatever else it holds.
bool HasSealedSection(const TIniFile& ini);

// Reads and checks the section: every value of the right form and within
// its bounds (before anything is allocated for it), no key missing or
// unknown, the checksum right. Throws SealedVaultDamaged otherwise, also
// when there is no section.
SealedHeader ReadSealedSection(const TIniFile& ini);

// Replaces the section whole with the header's fields and table, and its
// checksum. The caller's UpdateFile writes it.
void WriteSealedSection(TIniFile& ini, const SealedHeader& header);

// Associated data. A wrap of the data key under the clicks is bound to
// everything an opening trusts before it can decrypt: the format version,
// that derivation's parameters and salt, the recorded size and the offsets
// (their number included), and the orientation when it is not 1. The
// recovery wrap is bound to the version and its own derivation only, so
// that new clicks can wrap the data key again while the recovery wrap stays
// valid. The table is bound to the whole header, both wraps included.
QByteArray ClickWrapAssociatedData(const KeyWrap& wrap, const ClickSecretClear& clicks);
QByteArray RecoveryWrapAssociatedData(const KeyWrap& wrap);
QByteArray TableAssociatedData(const SealedHeader& header);
