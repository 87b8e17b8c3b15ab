/*
 * Wraps libsodium's Argon2id for the vault key: fresh random salts, the cheapest parameters a
 * vault is made with, a bounds check for parameters read from a file, and the derivation into
 * locked memory. RandomKdfSalt and DeriveKey call EnsureCryptoReady before they use libsodium.
 */
#include "vault/vaultkdf.h"

#include <sodium.h>
#include <stdexcept>
#include <string>

#include "base/kaldrinoerror.h"
#include "vault/cryptoinit.h"

// Ties the header's numbers to libsodium's own, so a libsodium with other values fails to build
// instead of making salts or bounds of another size.
static_assert(kKdfSaltBytes == crypto_pwhash_SALTBYTES);
static_assert(kModerateKdfMemory == crypto_pwhash_MEMLIMIT_MODERATE);
static_assert(kMaxKdfMemory == crypto_pwhash_MEMLIMIT_SENSITIVE);

KdfParams InteractiveKdfParams()
{
    return { crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE };
}

bool KdfParamsWithinBounds(const KdfParams& params)
{
    // The product bound caps the total work: 64 passes are allowed over 256 MiB, but 1 GiB allows
    // at most 16 passes (16 × 1024 = 64 × 256 MiB). The earlier checks short-circuit, so the
    // product never overflows.
    return params.opsLimit >= crypto_pwhash_OPSLIMIT_MIN && params.opsLimit <= kMaxKdfOps
        && params.memLimit >= crypto_pwhash_MEMLIMIT_MIN && params.memLimit <= kMaxKdfMemory
        && params.opsLimit * params.memLimit <= kMaxKdfOps * kModerateKdfMemory;
}

KdfSalt RandomKdfSalt()
{
    EnsureCryptoReady();
    KdfSalt salt;
    randombytes_buf(salt.data(), salt.size());
    return salt;
}

SecureBytes DeriveKey(
    const unsigned char* secret, std::size_t size, const KdfSalt& salt, const KdfParams& params)
{
    EnsureCryptoReady();
    // These checks come first, so that a failure of crypto_pwhash below can only mean memory.
    if (params.opsLimit < crypto_pwhash_OPSLIMIT_MIN || params.opsLimit > crypto_pwhash_OPSLIMIT_MAX
        || params.memLimit < crypto_pwhash_MEMLIMIT_MIN || params.memLimit > crypto_pwhash_MEMLIMIT_MAX)
        throw std::invalid_argument("key derivation parameters outside libsodium's limits");
    SecureBytes key(kDerivedKeyBytes);
    // With the parameters checked above, the one way this fails is memory
    // that cannot be had.
    if (crypto_pwhash(key.data(), key.size(), reinterpret_cast<const char*>(secret), size, salt.data(),
            params.opsLimit, static_cast<std::size_t>(params.memLimit), crypto_pwhash_ALG_ARGON2ID13)
        != 0) {
        // Rounds up to whole mebibytes, so that 64 MiB plus one byte reports 65.
        const std::uint64_t mebibytes = (params.memLimit + (std::uint64_t(1) << 20) - 1) >> 20;
        throw KaldrinoError("Mémoire insuffisante pour calculer la clé du tableau chiffré ("
            + std::to_string(mebibytes) + " Mio demandés).");
    }
    return key;
}
