#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vault/securebytes.h"

// Argon2id (libsodium's crypto_pwhash, ARGON2ID13): from a secret and a
// salt to a 32-byte key. The parameters are stored beside the salt in the
// vault file, so that a vault opens with the cost it was made with.

struct KdfParams {
    std::uint64_t opsLimit = 0; // passes over the memory
    std::uint64_t memLimit = 0; // bytes
    friend bool operator==(const KdfParams&, const KdfParams&) = default;
};

inline constexpr std::size_t kKdfSaltBytes = 16;
inline constexpr std::size_t kDerivedKeyBytes = 32;
using KdfSalt = std::array<unsigned char, kKdfSaltBytes>;

// The cheapest parameters a vault is ever made with: libsodium's
// INTERACTIVE limits (2 passes, 64 MiB).
KdfParams InteractiveKdfParams();
// libsodium's MODERATE memory, 256 MiB.
inline constexpr std::uint64_t kModerateKdfMemory = std::uint64_t(256) << 20;

// Bounds on parameters read from a file. libsodium's own minimums (so that
// a test can make a vault cheaply), and at most 1 GiB, 64 passes and the
// work of 64 passes over 256 MiB (what calibration may choose): a forged
// file cannot make the program wait for minutes or ask for all the memory.
inline constexpr std::uint64_t kMaxKdfOps = 64;
inline constexpr std::uint64_t kMaxKdfMemory = std::uint64_t(1) << 30;
bool KdfParamsWithinBounds(const KdfParams& params);

KdfSalt RandomKdfSalt();

// The key of `secret` (its `size` bytes) under that salt. The parameters
// must lie within libsodium's limits (std::invalid_argument otherwise).
// Throws KaldrinoError "Mémoire insuffisante pour calculer la clé du tableau
// chiffré (N Mio demandés)." when the memory cannot be had.
SecureBytes DeriveKey(
    const unsigned char* secret, std::size_t size, const KdfSalt& salt, const KdfParams& params);
