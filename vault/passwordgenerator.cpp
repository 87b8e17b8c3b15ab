#include "vault/passwordgenerator.h"

#include <sodium.h>

#include <array>
#include <string>

#include "vault/cryptoinit.h"

namespace {

bool holdsOneOf(const std::string& text, std::string_view kind)
{
    return text.find_first_of(kind) != std::string::npos;
}

} // namespace

QString GeneratePassword()
{
    EnsureCryptoReady();
    const std::string alphabet = std::string(kGeneratedUpper) + std::string(kGeneratedLower)
        + std::string(kGeneratedDigits) + std::string(kGeneratedSymbols);
    const std::array<std::string_view, 4> kinds { kGeneratedUpper, kGeneratedLower, kGeneratedDigits,
        kGeneratedSymbols };
    // A draw that misses a kind is drawn again whole, rather than patched,
    // so that every password that holds each kind is equally likely.
    std::string password(kGeneratedLength, ' ');
    for (;;) {
        for (char& c : password)
            c = alphabet[randombytes_uniform(uint32_t(alphabet.size()))];
        bool complete = true;
        for (std::string_view kind : kinds)
            complete = complete && holdsOneOf(password, kind);
        if (complete)
            break;
    }
    const QString result = QString::fromLatin1(password.data(), qsizetype(password.size()));
    sodium_memzero(password.data(), password.size());
    return result;
}
