/*
 * Makes, normalises, compares and derives keys from recovery codes. NewRecoveryCode draws each
 * character from the alphabet with libsodium and puts a dash between groups. Typed codes lose
 * whitespace and dashes and are upper-cased. DeriveRecoveryKey feeds DeriveKey the context string
 * followed by the 24 code characters.
 */
#include "vault/recoverycode.h"

#include <cstring>
#include <sodium.h>

#include "vault/cryptoinit.h"

namespace {

// Keeps the recovery key apart from any other key derived from text.
constexpr char kContext[] = "Kaldrino code de secours v1";

constexpr std::uint32_t kAlphabetSize = sizeof kRecoveryAlphabet - 1;

bool isDash(QChar c)
{
    const char16_t u = c.unicode();
    // Accepts the ASCII hyphen, the hyphens and dashes from U+2010 to U+2015, the minus sign and
    // the soft hyphen.
    return u == u'-' || (u >= 0x2010 && u <= 0x2015) || u == 0x2212 || u == 0x00AD;
}

bool inAlphabet(QChar c)
{
    // The bound below 0x80 is needed because memchr compares only the low byte: without it, U+0141
    // would match 'A'.
    return c.unicode() != 0 && c.unicode() < 0x80
        && std::memchr(kRecoveryAlphabet, c.unicode(), kAlphabetSize) != nullptr;
}

} // namespace

QString NewRecoveryCode()
{
    EnsureCryptoReady();
    QString code;
    for (int i = 0; i < kRecoveryCodeLength; ++i) {
        // A dash before characters 4, 8, 12, 16 and 20 gives six groups of four.
        if (i > 0 && i % kRecoveryGroupLength == 0)
            code += QLatin1Char('-');
        // randombytes_uniform draws without the bias of a modulo.
        code += QLatin1Char(kRecoveryAlphabet[randombytes_uniform(kAlphabetSize)]);
    }
    return code;
}

QString NormalisedRecoveryCode(const QString& typed)
{
    QString kept;
    kept.reserve(typed.size());
    for (const QChar c : typed) {
        if (!c.isSpace() && !isDash(c))
            kept += c;
    }
    return kept.toUpper();
}

bool SameRecoveryCode(const QString& a, const QString& b)
{
    return NormalisedRecoveryCode(a) == NormalisedRecoveryCode(b);
}

std::optional<SecureBytes> DeriveRecoveryKey(
    const QString& typed, const KdfSalt& salt, const KdfParams& params)
{
    // Normalised straight into guarded memory: no other copy of the code.
    constexpr std::size_t contextBytes = sizeof kContext - 1;
    SecureBytes secret(contextBytes + kRecoveryCodeLength);
    std::memcpy(secret.data(), kContext, contextBytes);
    int length = 0;
    for (const QChar c : typed) {
        if (c.isSpace() || isDash(c))
            continue;
        const QChar upper = c.toUpper();
        // A 25th character, or one outside the alphabet, returns at once without a derivation.
        if (length == kRecoveryCodeLength || !inAlphabet(upper))
            return std::nullopt;
        secret.data()[contextBytes + length++] = static_cast<unsigned char>(upper.unicode());
    }
    if (length != kRecoveryCodeLength)
        return std::nullopt;
    return DeriveKey(secret.data(), secret.size(), salt, params);
}

KdfParams RecoveryKdfParams()
{
    return InteractiveKdfParams();
}
