/*
 * Checks recovery codes and the keys derived from them. Codes from NewRecoveryCode must have the
 * six-group shape, avoid look-alike characters, never repeat, and use every symbol of the
 * alphabet. DeriveRecoveryKey must give one key for every typing of the same code, another key for
 * another code or salt, and no key at all for text that is not a code.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <string>
#include <vector>

#include "vault/recoverycode.h"

namespace {

// libsodium's lowest cost: a derivation takes a fraction of a millisecond.
constexpr KdfParams kQuick { 1, 8192 };

// Copies the derived key into a plain byte vector so gtest can compare and print it. A refused
// derivation gives an empty vector, which never equals a real key of kDerivedKeyBytes.
std::vector<unsigned char> keyOf(const QString& typed, const KdfSalt& salt)
{
    const std::optional<SecureBytes> key = DeriveRecoveryKey(typed, salt, kQuick);
    if (!key)
        return {};
    return { key->data(), key->data() + key->size() };
}

TEST(RecoveryCode, SixGroupsOfFourFromTheWholeAlphabetAndNothingElse)
{
    const QString alphabet = QString::fromLatin1(kRecoveryAlphabet);
    // None of these characters may be in the alphabet, so a code copied from paper has no pair
    // that could be read one for the other.
    for (const char lookalike : std::string("0OQ1IL2Z5S8BGU"))
        EXPECT_FALSE(alphabet.contains(QLatin1Char(lookalike))) << lookalike;
    EXPECT_GE(kRecoveryCodeLength * std::log2(double(alphabet.size())), 100.0);

    const QRegularExpression shape(QStringLiteral("^([%1]{4}-){5}[%1]{4}$").arg(alphabet));
    QSet<QString> codes;
    QSet<QChar> seen;
    for (int i = 0; i < 300; ++i) {
        const QString code = NewRecoveryCode();
        EXPECT_TRUE(shape.match(code).hasMatch()) << code.toStdString();
        codes.insert(code);
        for (const QChar c : code)
            seen.insert(c);
    }
    // Three hundred fresh codes must all differ, since the set would shrink on any duplicate.
    EXPECT_EQ(codes.size(), 300);
    // 7,200 draws: every character of the alphabet comes up.
    EXPECT_EQ(seen.size(), alphabet.size() + 1) << "the alphabet and the dash";
}

TEST(RecoveryCode, TypingsOfTheSameCodeGiveTheSameKey)
{
    const QString code = QStringLiteral("ACDE-FHJK-MNPR-TVWX-Y346-79AC");
    const KdfSalt salt = RandomKdfSalt();
    const auto key = keyOf(code, salt);
    ASSERT_EQ(key.size(), kDerivedKeyBytes);
    // These typings drop the dashes, change to lower case, add spaces, tabs and newlines, or use
    // an en dash, a non-breaking hyphen, a no-break space or a minus sign. All must count as the
    // same code and give the same key.
    const QString typings[] = {
        QStringLiteral("ACDEFHJKMNPRTVWXY34679AC"),
        QStringLiteral("acde-fhjk-mnpr-tvwx-y346-79ac"),
        QStringLiteral("  ACDE FHJK\tMNPR TVWX Y346 79AC \n"),
        QString::fromUtf8("ACDE\u2013FHJK\u2011MNPR\u00A0TVWX\u2212Y346 79aC"),
    };
    for (const QString& typed : typings) {
        EXPECT_TRUE(SameRecoveryCode(typed, code)) << typed.toStdString();
        EXPECT_EQ(keyOf(typed, salt), key) << typed.toStdString();
    }
}

TEST(RecoveryCode, OtherCodesGiveOtherKeysAndNonCodesNone)
{
    const QString code = QStringLiteral("ACDE-FHJK-MNPR-TVWX-Y346-79AC");
    const KdfSalt salt = RandomKdfSalt();
    const auto key = keyOf(code, salt);

    EXPECT_FALSE(SameRecoveryCode(QStringLiteral("ACDE-FHJK-MNPR-TVWX-Y346-79AD"), code));
    EXPECT_NE(keyOf(QStringLiteral("ACDE-FHJK-MNPR-TVWX-Y346-79AD"), salt), key);
    // Swapping the first two characters keeps the same letters but must still give another key, so
    // order counts.
    EXPECT_NE(keyOf(QStringLiteral("CADE-FHJK-MNPR-TVWX-Y346-79AC"), salt), key);
    EXPECT_NE(keyOf(code, RandomKdfSalt()), key);

    // Every entry is refused with no key, rather than being read as some nearby code. The accented
    // capital A, like the digit zero, falls outside the alphabet.
    const QString notCodes[] = {
        QString(),
        QStringLiteral("ACDE-FHJK-MNPR-TVWX-Y346-79A"), // short
        QStringLiteral("ACDE-FHJK-MNPR-TVWX-Y346-79ACA"), // long
        QStringLiteral("0CDE-FHJK-MNPR-TVWX-Y346-79AC"), // a look-alike
        QStringLiteral("ACDE_FHJK_MNPR_TVWX_Y346_79AC"), // not a dash
        QString::fromUtf8("ÀCDE-FHJK-MNPR-TVWX-Y346-79AC"),
    };
    for (const QString& typed : notCodes)
        EXPECT_FALSE(DeriveRecoveryKey(typed, salt, kQuick).has_value()) << typed.toStdString();
}

} // namespace
