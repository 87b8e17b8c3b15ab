/*
 * Implements the only two AEAD calls of the vault. Seal draws a random nonce into the front of out
 * and encrypts behind it, ciphertext then tag. Unseal takes the nonce from the front of sealed and
 * decrypts the rest. Both check the key size and ready the library before the call.
 */
#include "vault/sealing.h"

#include <sodium.h>
#include <stdexcept>

#include "vault/cryptoinit.h"

// These asserts tie the constants in sealing.h to the library's, so a mismatch stops the build.
static_assert(kSealKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(kSealNonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(kSealOverhead == kSealNonceBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES);

namespace {

const unsigned char* bytesOf(const QByteArray& associated)
{
    return reinterpret_cast<const unsigned char*>(associated.constData());
}

void checkKey(const SecureBytes& key)
{
    if (key.size() != kSealKeyBytes)
        throw std::logic_error("sealing key of the wrong size");
}

} // namespace

void Seal(unsigned char* out, const unsigned char* plain, std::size_t size, const QByteArray& associated,
    const SecureBytes& key)
{
    checkKey(key);
    EnsureCryptoReady();
    unsigned char* nonce = out;
    // A new nonce for each call, even for the same key and plaintext.
    randombytes_buf(nonce, kSealNonceBytes);
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(out + kSealNonceBytes, &written, plain, size,
            bytesOf(associated), static_cast<unsigned long long>(associated.size()), nullptr, nonce,
            key.data())
            != 0
        || written != size + kSealOverhead - kSealNonceBytes)
        throw std::runtime_error("encryption failed");
}

bool Unseal(unsigned char* plain, const unsigned char* sealed, std::size_t sealedSize,
    const QByteArray& associated, const SecureBytes& key)
{
    checkKey(key);
    EnsureCryptoReady();
    // Refused before the subtraction below, which would otherwise underflow.
    if (sealedSize < kSealOverhead)
        return false;
    unsigned long long written = 0;
    // The nonce is the first 24 bytes of sealed itself.
    return crypto_aead_xchacha20poly1305_ietf_decrypt(plain, &written, nullptr, sealed + kSealNonceBytes,
               sealedSize - kSealNonceBytes, bytesOf(associated),
               static_cast<unsigned long long>(associated.size()), sealed, key.data())
        == 0
        && written == sealedSize - kSealOverhead;
}
