#pragma once

#include <QByteArray>
#include <cstddef>

#include "vault/securebytes.h"

// XChaCha20-Poly1305 (libsodium's crypto_aead_xchacha20poly1305_ietf) as
// the encrypted vault uses it, for the table and for each wrap of the data
// key: a fresh random nonce at every sealing, written in front of the
// ciphertext and its tag. Its 24 bytes make random nonces safe for any
// number of saves.
inline constexpr std::size_t kSealKeyBytes = 32;
inline constexpr std::size_t kSealNonceBytes = 24;
inline constexpr std::size_t kSealOverhead = kSealNonceBytes + 16;

// out receives size + kSealOverhead bytes. key holds kSealKeyBytes.
void Seal(unsigned char* out, const unsigned char* plain, std::size_t size, const QByteArray& associated,
    const SecureBytes& key);

// plain receives sealedSize - kSealOverhead bytes. False, with nothing
// usable in plain, when the bytes do not authenticate under that key and
// associated data.
bool Unseal(unsigned char* plain, const unsigned char* sealed, std::size_t sealedSize,
    const QByteArray& associated, const SecureBytes& key);
