/*
 * Creates and opens encrypted vaults by wrapping one data key twice: once under a key DeriveKey
 * draws from the cells of the recorded clicks, once under a key drawn from the recovery code. Each
 * derived key lives only in a nested block, so it goes out of scope before the vault is built or
 * changed. create and createWithDataKey make the recovery wrap, then call rewrapForClicks for the
 * click wrap. The unlock functions rebuild a vault from a SealedHeader. openTable and write
 * decrypt and encrypt the table under the data key, with the header as associated data.
 */
#include "vault/sealedvault.h"

#include <cstring>
#include <sodium.h>
#include <stdexcept>
#include <string>

#include "base/kaldrinoerror.h"
#include "vault/clickcells.h"
#include "vault/cryptoinit.h"
#include "vault/inifile.h"
#include "vault/sealing.h"

namespace {

// Keeps the click key apart from any other key derived from clicks.
constexpr char kClickContext[] = "Kaldrino clics v1";

// Writes value as four bytes at at, lowest first; 258 gives 02 01 00 00. A negative int cast to
// uint32 wraps, so -1 gives FF FF FF FF.
void putNumber(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Argon2id over the context, the number of clicks and each click's cell,
// x then y, 32-bit little-endian, in order. The clicks and the offsets come
// in equal numbers.
SecureBytes deriveClickKey(
    const std::vector<QPoint>& clicks, const ClickSecretClear& clear, const KeyWrap& wrap)
{
    // sizeof counts the literal's closing null, so 1 is taken off; the 17 characters of the
    // context go in without it.
    constexpr std::size_t contextBytes = sizeof kClickContext - 1;
    // Context, a 4-byte count, then 8 bytes per click; 3 clicks give 17 + 4 + 24 = 45 bytes.
    SecureBytes secret(contextBytes + 4 + 8 * clicks.size());
    unsigned char* at = secret.data();
    std::memcpy(at, kClickContext, contextBytes);
    at += contextBytes;
    putNumber(at, static_cast<std::uint32_t>(clicks.size()));
    at += 4;
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        // Needs clear.offsets to hold at least clicks.size() entries: unlockWithClicks checks the
        // counts first, and rewrapForClicks builds the offsets from these same clicks. Only the
        // cell index goes into the secret, never the pixel.
        QPoint cell = CellIndexOf(clicks[i], clear.offsets[i]);
        putNumber(at, static_cast<std::uint32_t>(cell.x()));
        putNumber(at + 4, static_cast<std::uint32_t>(cell.y()));
        at += 8;
        // Wipes this stack copy of a secret cell before the next click overwrites it.
        sodium_memzero(&cell, sizeof cell);
    }
    // Salt and cost come from the wrap, so the same clicks under a new salt give another key.
    return DeriveKey(secret.data(), secret.size(), wrap.salt, wrap.kdf);
}

// dataKey must hold kSealKeyBytes: Seal writes dataKey.size() + kSealOverhead bytes, which is
// exactly the size of WrappedKey.
WrappedKey wrapDataKey(
    const SecureBytes& dataKey, const QByteArray& associated, const SecureBytes& wrappingKey)
{
    WrappedKey wrapped;
    Seal(wrapped.data(), dataKey.data(), dataKey.size(), associated, wrappingKey);
    return wrapped;
}

// A wrong secret and a tampered wrap both give nullopt; nothing tells them apart. On failure the
// buffer is dropped.
std::optional<SecureBytes> unwrapDataKey(
    const WrappedKey& wrapped, const QByteArray& associated, const SecureBytes& wrappingKey)
{
    SecureBytes dataKey(kSealKeyBytes);
    if (!Unseal(dataKey.data(), wrapped.data(), wrapped.size(), associated, wrappingKey))
        return std::nullopt;
    return dataKey;
}

// Gives the vault a key in guarded memory of its own, copied from a fixed-size span.
SecureBytes copyKey(std::span<const unsigned char, kSealKeyBytes> key)
{
    SecureBytes copy(kSealKeyBytes);
    std::memcpy(copy.data(), key.data(), kSealKeyBytes);
    return copy;
}

// A vault is never written with a cost that reading it would refuse.
void checkCost(const KdfParams& params)
{
    if (!KdfParamsWithinBounds(params))
        throw std::invalid_argument("key derivation parameters out of the vault's bounds");
}

// Called before any salt or derivation, so a bad argument throws before any costly work and leaves
// a vault unchanged.
void checkClicks(const std::vector<QPoint>& clicks, const ShownPicture& recorded)
{
    if (clicks.empty() || clicks.size() > kMaxSealedClicks)
        throw KaldrinoError(
            "Un code secret chiffré compte de 1 à " + std::to_string(kMaxSealedClicks) + " clics");
    const QSize size = recorded.size;
    if (size.width() < 1 || size.width() > kMaxRecordedSide || size.height() < 1
        || size.height() > kMaxRecordedSide)
        throw KaldrinoError("La taille de l'image du code secret est incorrecte");
    if (recorded.orientation < 1 || recorded.orientation > 8)
        throw KaldrinoError("L'orientation de l'image du code secret est incorrecte");
}

// Keeps only what may stay in clear: the size, the orientation and each click's offset within its
// cell. The cells themselves exist only inside deriveClickKey.
ClickSecretClear clearPartOf(const std::vector<QPoint>& clicks, const ShownPicture& recorded)
{
    ClickSecretClear clear;
    clear.recordedSize = recorded.size;
    clear.orientation = recorded.orientation;
    clear.offsets.reserve(clicks.size());
    for (const QPoint& click : clicks)
        clear.offsets.push_back(CellOfRecordedClick(click).offset);
    return clear;
}

} // namespace

SealedVault::SealedVault(SecureBytes dataKey, const KeyWrap& clickWrap, const ClickSecretClear& clicks,
    const KeyWrap& recoveryWrap)
    : m_dataKey(std::move(dataKey))
    , m_clickWrap(clickWrap)
    , m_clicks(clicks)
    , m_recoveryWrap(recoveryWrap)
{
}

SealedVault SealedVault::create(const std::vector<QPoint>& recordedClicks, const ShownPicture& recorded,
    const QString& recoveryCode, const KdfParams& clickKdf, const KdfParams& recoveryKdf)
{
    // Readies the crypto library before the keygen call below uses it.
    EnsureCryptoReady();
    SecureBytes dataKey(kSealKeyBytes);
    // Fills kSealKeyBytes random bytes; sealing.cpp asserts that this is the library's key size.
    crypto_aead_xchacha20poly1305_ietf_keygen(dataKey.data());
    return createWithDataKey(
        std::move(dataKey), recordedClicks, recorded, recoveryCode, clickKdf, recoveryKdf);
}

SealedVault SealedVault::createWithDataKey(SecureBytes dataKey, const std::vector<QPoint>& recordedClicks,
    const ShownPicture& recorded, const QString& recoveryCode, const KdfParams& clickKdf,
    const KdfParams& recoveryKdf)
{
    checkClicks(recordedClicks, recorded);
    checkCost(clickKdf);
    checkCost(recoveryKdf);
    KeyWrap recoveryWrap { recoveryKdf, RandomKdfSalt(), {} };
    {
        const std::optional<SecureBytes> recoveryKey
            = DeriveRecoveryKey(recoveryCode, recoveryWrap.salt, recoveryKdf);
        // Here a text that is not a code is a caller's error and throws, whereas
        // unlockWithRecoveryCode answers nullopt.
        if (!recoveryKey)
            throw std::invalid_argument("not a recovery code");
        recoveryWrap.wrapped = wrapDataKey(dataKey, RecoveryWrapAssociatedData(recoveryWrap), *recoveryKey);
    }
    // Starts with an empty click wrap. rewrapForClicks fills it, so a vault is returned only with
    // both wraps set.
    SealedVault vault(std::move(dataKey), KeyWrap {}, ClickSecretClear {}, recoveryWrap);
    vault.rewrapForClicks(recordedClicks, recorded, clickKdf);
    return vault;
}

std::optional<SealedVault> SealedVault::unlockWithClicks(
    const SealedHeader& header, const std::vector<QPoint>& clicksInRecordedPixels)
{
    // A count that differs returns at once. It also keeps deriveClickKey from reading past the end
    // of the offsets.
    if (clicksInRecordedPixels.size() != header.clicks.offsets.size())
        return std::nullopt;
    std::optional<SecureBytes> dataKey;
    {
        const SecureBytes clickKey = deriveClickKey(clicksInRecordedPixels, header.clicks, header.clickWrap);
        dataKey = unwrapDataKey(
            header.clickWrap.wrapped, ClickWrapAssociatedData(header.clickWrap, header.clicks), clickKey);
    }
    if (!dataKey)
        return std::nullopt;
    // The wraps and the clear part are copied from the header, so a later write() keeps them as
    // they were read.
    return SealedVault(std::move(*dataKey), header.clickWrap, header.clicks, header.recoveryWrap);
}

std::optional<SealedVault> SealedVault::unlockWithRecoveryCode(
    const SealedHeader& header, const QString& code)
{
    std::optional<SecureBytes> dataKey;
    {
        const std::optional<SecureBytes> recoveryKey
            = DeriveRecoveryKey(code, header.recoveryWrap.salt, header.recoveryWrap.kdf);
        if (!recoveryKey)
            return std::nullopt;
        dataKey = unwrapDataKey(
            header.recoveryWrap.wrapped, RecoveryWrapAssociatedData(header.recoveryWrap), *recoveryKey);
    }
    if (!dataKey)
        return std::nullopt;
    return SealedVault(std::move(*dataKey), header.clickWrap, header.clicks, header.recoveryWrap);
}

// Give it the header this vault was opened from. Its associated data covers that header, so any
// field changed since it was read makes Unseal fail.
PlainTable SealedVault::openTable(const SealedHeader& header) const
{
    // Below 40 bytes there is no room for the nonce and the tag, and the subtraction below would
    // underflow. A 100-byte table gives 60 plain bytes.
    if (std::size_t(header.table.size()) < kSealOverhead)
        throw SealedVaultDamaged(header.path, "le tableau est trop court");
    SecureBytes plain(std::size_t(header.table.size()) - kSealOverhead);
    if (!Unseal(plain.data(), reinterpret_cast<const unsigned char*>(header.table.constData()),
            std::size_t(header.table.size()), TableAssociatedData(header), m_dataKey))
        throw SealedVaultDamaged(header.path, "le tableau ne correspond pas à sa clé");
    // A decode failure after a table that authenticated means the sealed plaintext itself was
    // malformed.
    std::optional<PlainTable> table = DecodePlainTable(plain.data(), plain.size());
    if (!table)
        throw SealedVaultDamaged(header.path, "le tableau déchiffré est mal formé");
    return std::move(*table);
}

// The key is copied into a new buffer, so rewrapping the copy never touches this vault.
SealedVault SealedVault::copy() const
{
    SecureBytes key(m_dataKey.size());
    std::memcpy(key.data(), m_dataKey.data(), m_dataKey.size());
    return SealedVault(std::move(key), m_clickWrap, m_clicks, m_recoveryWrap);
}

// Takes a new salt at each call. The members change only after derivation and wrapping have
// succeeded, so a throw leaves the vault as it was.
void SealedVault::rewrapForClicks(
    const std::vector<QPoint>& recordedClicks, const ShownPicture& recorded, const KdfParams& clickKdf)
{
    checkClicks(recordedClicks, recorded);
    checkCost(clickKdf);
    KeyWrap wrap { clickKdf, RandomKdfSalt(), {} };
    ClickSecretClear clear = clearPartOf(recordedClicks, recorded);
    {
        const SecureBytes clickKey = deriveClickKey(recordedClicks, clear, wrap);
        wrap.wrapped = wrapDataKey(m_dataKey, ClickWrapAssociatedData(wrap, clear), clickKey);
    }
    m_clickWrap = wrap;
    m_clicks = std::move(clear);
}

void SealedVault::write(TIniFile& ini, const PlainTable& table) const
{
    // The header is filled with the current wraps before sealing because TableAssociatedData reads
    // it. Each Seal takes a fresh nonce.
    SealedHeader header;
    header.path = ini.fileName();
    header.clickWrap = m_clickWrap;
    header.clicks = m_clicks;
    header.recoveryWrap = m_recoveryWrap;
    const SecureBytes plain = EncodePlainTable(table);
    // Seal writes the plaintext size plus the nonce and the tag; the buffer is sized for exactly
    // that.
    header.table.resize(qsizetype(plain.size() + kSealOverhead));
    Seal(reinterpret_cast<unsigned char*>(header.table.data()), plain.data(), plain.size(),
        TableAssociatedData(header), m_dataKey);
    WriteSealedSection(ini, header);
}

SealedVault SealedVault::createWithDataKeyForTesting(std::span<const unsigned char, kSealKeyBytes> dataKey,
    const std::vector<QPoint>& recordedClicks, const ShownPicture& recorded, const QString& recoveryCode,
    const KdfParams& clickKdf, const KdfParams& recoveryKdf)
{
    return createWithDataKey(copyKey(dataKey), recordedClicks, recorded, recoveryCode, clickKdf, recoveryKdf);
}

SealedVault SealedVault::openWithDataKeyForTesting(
    const SealedHeader& header, std::span<const unsigned char, kSealKeyBytes> dataKey)
{
    // Trusts the given key as is: nothing here checks it against the wraps.
    return SealedVault(copyKey(dataKey), header.clickWrap, header.clicks, header.recoveryWrap);
}
