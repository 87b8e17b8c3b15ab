/*
 * Checks how error texts reach the message box. errorBoxText adds a full stop only when the last
 * character's code is above '.', and it leaves an empty text empty. ShowErrorMessage and
 * ShowException each hand one Error box with an OK button to the message seam. The fixture
 * replaces that seam to record every box instead of showing it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "base/kaldrinoerror.h"
#include "shell/errordisplay.h"
#include "shell/messagebox.h"

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

TEST(ErrorBoxText, AppendsAFullStopOnlyAfterACharacterAboveIt)
{
    struct Case {
        const char16_t* message;
        const char16_t* shown;
    };
    // '/' is the character just above '.', so it takes a stop, and so does 'é'. A space, '!', ')'
    // and '-' all lie below '.', so they are left as they are.
    const Case cases[] = {
        { u"", u"" },
        { u"Image bitmap incorrecte", u"Image bitmap incorrecte." },
        { u"Accès refusé.", u"Accès refusé." },
        { u"Erreur JPEG #42", u"Erreur JPEG #42." },
        { u"Impossible d'écrire dans /tmp/", u"Impossible d'écrire dans /tmp/." }, // '/' is just above '.'
        { u"trait-", u"trait-" }, // '-' is just below
        { u"fin!", u"fin!" },
        { u"parenthèse)", u"parenthèse)" },
        { u"espace ", u"espace " },
        { u"'x' n'est pas une valeur entière correcte", u"'x' n'est pas une valeur entière correcte." },
        { u"café", u"café." },
    };
    for (const Case& c : cases) {
        const QString message = QString::fromUtf16(c.message);
        EXPECT_EQ(errorBoxText(message), QString::fromUtf16(c.shown)) << message.toStdString();
    }
}

// SetUp installs a seam that records each box and answers Ok. TearDown clears it, so the recording
// lambda, which points at this fixture, does not outlive the test.
class ErrorDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessageSeamForTesting([this](const MessageRecord& record) {
            shown.push_back(record);
            return MsgResult::Ok;
        });
    }
    void TearDown() override { setMessageSeamForTesting(nullptr); }

    std::vector<MessageRecord> shown;
};

TEST_F(ErrorDisplay, ShowsOneOkBoxOfTheErrorKind)
{
    ShowErrorMessage(QStringLiteral("Extension de fichier graphique inconnue (.png)"));

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Extension de fichier graphique inconnue (.png)"));
    EXPECT_EQ(shown[0].kind, MsgKind::Error);
    EXPECT_EQ(shown[0].buttons, MsgButtons::Ok);
}

TEST_F(ErrorDisplay, ReadsTheProgramsErrorsAsUtf8AndOthersByWhat)
{
    // The 'é' comes back intact only if the program's own error is decoded as UTF-8. The standard
    // exception is read through what(). Both texts then pass through errorBoxText and gain a full
    // stop.
    ShowException(VaultWriteError("Impossible d'écrire dans /dossier/kaldrino.ini"));
    ShowException(std::runtime_error("plain failure"));

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Impossible d'écrire dans /dossier/kaldrino.ini."));
    EXPECT_EQ(shown[1].text, QStringLiteral("plain failure."));
}

} // namespace
