// The rules every generated password keeps, checked over many draws.

#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <string>

#include "vault/passwordgenerator.h"

namespace {

// Returns true when the password holds at least one character of kind. Characters from U+0080 up
// are skipped, since narrowing them to char could match a byte they are not.
bool holds(const QString& password, std::string_view kind)
{
    for (QChar c : password) {
        if (c.unicode() < 0x80 && kind.find(char(c.unicode())) != std::string_view::npos)
            return true;
    }
    return false;
}

TEST(PasswordGenerator, EveryDrawKeepsTheRulesAndNoTwoAreEqual)
{
    const std::string alphabet = std::string(kGeneratedUpper) + std::string(kGeneratedLower)
        + std::string(kGeneratedDigits) + std::string(kGeneratedSymbols);
    // The alphabet must lack 0, O, 1, l and I, characters easily read as one another.
    for (char lookAlike : std::string("0O1lI"))
        ASSERT_EQ(alphabet.find(lookAlike), std::string::npos) << "look-alike '" << lookAlike << "'";

    constexpr int kDraws = 10000;
    QSet<QString> seen;
    QSet<QChar> used;
    for (int i = 0; i < kDraws; ++i) {
        const QString password = GeneratePassword();
        ASSERT_EQ(password.size(), kGeneratedLength) << password.toStdString();
        for (QChar c : password) {
            // Each character, narrowed to char, must belong to the combined alphabet.
            ASSERT_NE(alphabet.find(char(c.unicode())), std::string::npos)
                << "'" << QString(c).toStdString() << "' in " << password.toStdString();
            used.insert(c);
        }
        for (std::string_view kind :
            { kGeneratedUpper, kGeneratedLower, kGeneratedDigits, kGeneratedSymbols })
            ASSERT_TRUE(holds(password, kind)) << password.toStdString() << " lacks one of " << kind;
        // Each of the 10,000 passwords must differ from every earlier one.
        ASSERT_FALSE(seen.contains(password)) << "drawn twice: " << password.toStdString();
        seen.insert(password);
    }
    // 200,000 characters leave none of the alphabet unused.
    EXPECT_EQ(used.size(), qsizetype(alphabet.size()));
}

} // namespace
