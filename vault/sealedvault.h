#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>
#include <span>
#include <vector>

#include "vault/plaintable.h"
#include "vault/recoverycode.h"
#include "vault/sealedsection.h"
#include "vault/securebytes.h"
#include "vault/vaultkdf.h"

class TIniFile;

// How the picture was shown while the clicks were recorded: at what size,
// and turned how (a photograph's EXIF orientation, 1 to 8; a bare size
// means a picture shown as stored).
struct ShownPicture {
    ShownPicture(QSize size, int orientation = 1)
        : size(size)
        , orientation(orientation)
    {
    }
    QSize size;
    int orientation;
};

// An encrypted vault, open: the data key that encrypts the table, in guarded
// memory, and the two wraps of it that the file keeps, one under the key of
// the clicks and one under the key of the recovery code.
//
// Clicks are always in the recorded picture's pixels (map a click shown at
// another size first, ClickInRecordedPicture). Nothing here keeps them: each
// derived key is wiped as soon as it has wrapped or unwrapped the data key.
// The caller holds the clicks in SecretClicks, which wipes them.
//
// A wrong secret is only a wrap that does not authenticate: the answer is
// "no" for the whole sequence, never which click was wrong.
class SealedVault {
public:
    // A new random data key, wrapped under the clicks (a new salt, the
    // offsets of their cells) and under the recovery code (its own salt,
    // NewRecoveryCode). Throws KaldrinoError for no click or more than
    // kMaxSealedClicks, a size or an orientation out of bounds, and what
    // DeriveKey throws;
    // std::invalid_argument for a text that is not a recovery code or
    // parameters outside KdfParamsWithinBounds.
    static SealedVault create(const std::vector<QPoint>& recordedClicks, const ShownPicture& recorded,
        const QString& recoveryCode, const KdfParams& clickKdf,
        const KdfParams& recoveryKdf = RecoveryKdfParams());

    // The vault those clicks open, or none: none at once for another number
    // of clicks than recorded, without any derivation.
    static std::optional<SealedVault> unlockWithClicks(
        const SealedHeader& header, const std::vector<QPoint>& clicksInRecordedPixels);

    // The vault the recovery code opens (blanks, dashes and letter case
    // ignored), or none; none at once for a text that cannot be a code.
    static std::optional<SealedVault> unlockWithRecoveryCode(const SealedHeader& header, const QString& code);

    // The table of the header this vault was opened from. Throws
    // SealedVaultDamaged when it does not authenticate or does not decode:
    // the checksum was right, so someone recomputed it.
    PlainTable openTable(const SealedHeader& header) const;

    // Wraps the same data key under new clicks, with a new salt; the
    // recovery wrap stays as it is. Takes effect at the next write().
    void rewrapForClicks(
        const std::vector<QPoint>& recordedClicks, const ShownPicture& recorded, const KdfParams& clickKdf);

    // Replaces the sealed section of the open file with the wraps and the
    // table encrypted under a fresh nonce; the caller's UpdateFile writes
    // it. Throws KaldrinoError for a table that cannot be sealed (a cell
    // over 4,096 bytes, naming its row).
    void write(TIniFile& ini, const PlainTable& table) const;

    // Another holder of the same data key and wraps, in guarded memory of
    // its own: a change tried on the copy (new clicks that may fail to be
    // written) leaves this one as it was.
    SealedVault copy() const;

    // What the file keeps in clear of the click secret.
    const ClickSecretClear& clickSecretClear() const { return m_clicks; }

    // Tests and the fuzz harness: a vault with a known data key, so that
    // no derivation is needed to open what it writes.
    static SealedVault createWithDataKeyForTesting(std::span<const unsigned char, kSealKeyBytes> dataKey,
        const std::vector<QPoint>& recordedClicks, const ShownPicture& recorded, const QString& recoveryCode,
        const KdfParams& clickKdf, const KdfParams& recoveryKdf);
    static SealedVault openWithDataKeyForTesting(
        const SealedHeader& header, std::span<const unsigned char, kSealKeyBytes> dataKey);

private:
    SealedVault(SecureBytes dataKey, const KeyWrap& clickWrap, const ClickSecretClear& clicks,
        const KeyWrap& recoveryWrap);
    static SealedVault createWithDataKey(SecureBytes dataKey, const std::vector<QPoint>& recordedClicks,
        const ShownPicture& recorded, const QString& recoveryCode, const KdfParams& clickKdf,
        const KdfParams& recoveryKdf);

    SecureBytes m_dataKey;
    KeyWrap m_clickWrap;
    ClickSecretClear m_clicks;
    KeyWrap m_recoveryWrap;
};
