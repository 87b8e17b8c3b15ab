// A click secret changed from the table window lands whole at OK or not at
// all: leaving the setup dialog, or losing the program half way through a
// recording, keeps the previous picture and clicks working.

#include <csignal>
#include <sys/types.h>

#include "filetestutil.h"
#include "printers.h"
#include "testpicture.h"
#include "wholeprogram.h"

namespace {

using namespace captions;

const QString kPictureName = QStringLiteral("Plage.jpg");
const std::vector<Entry> kEntries { { QStringLiteral("Banque"), QStringLiteral("1234") } };
// "Modifier le code secret graphique..." in the table window.
constexpr QRect kChangeSecret(168, 448, 193, 25);

class SecretChange : public WholeProgram {
protected:
    // A vault holding a secret on the test picture, then the program at its
    // setup dialog, opened from the table window.
    QString openSetupFromTheTable()
    {
        startProgram();
        answerMessage(kInformation, QStringLiteral("message"));
        clickSecret(detailsOnScreen(), QStringLiteral("verify"));
        const QString table = display().waitForWindow(kTable);
        display().clickIn(table, kChangeSecret);
        return display().waitForWindow(kSetup);
    }

    // The old clicks still open the table, which holds the entries.
    void expectTheOldSecretOpensTheTable()
    {
        startProgram();
        answerMessage(kInformation, QStringLiteral("message-again"));
        clickSecret(detailsOnScreen(), QStringLiteral("verify-again"));
        const QString table = display().waitForWindow(kTable);
        shot(QStringLiteral("table-again"));
        display().clickIn(table, tablewindow::kClose);
        expectProgramEnds();
        const VaultContents saved = readVault(vaultFile());
        EXPECT_EQ(saved.image, kPictureName);
        ASSERT_EQ(saved.table.size(), 2u);
        EXPECT_EQ(saved.table[1], kEntries[0]);
    }

    void SetUp() override
    {
        WholeProgram::SetUp();
        startDisplay(QSize(1024, 768));
        makeTestPicture(appDir() + kPictureName);
        seedVault(vaultFile(), kPictureName, picturesDir(), detailsInShownPicture(), kEntries);
    }
};

} // namespace

// Another picture chosen, then "Quitter" and "&Oui": the vault still names
// the old picture, whose clicks open the table; the copy is gone.
TEST_F(SecretChange, AnotherPictureThenQuitKeepsTheOldSecret)
{
    const QString dialog = openSetupFromTheTable();
    const QString other = picturesDir() + QStringLiteral("Autre.jpg");
    makeTestPicture(other);
    display().clickIn(dialog, setupdialog::kBrowse);
    const QString chooser = display().waitForWindow(kChooser);
    display().focus(chooser);
    display().type(other);
    display().key(QStringLiteral("Return"));
    display().waitUntilGone(chooser);
    shot(QStringLiteral("other-picture-chosen"));

    display().clickIn(dialog, setupdialog::kQuit);
    answerMessage(kConfirmation, QStringLiteral("quit-question"), QStringLiteral("alt+o"));
    expectProgramEnds();
    EXPECT_FALSE(QFile::exists(appDir() + QStringLiteral("Autre.jpg")));

    expectTheOldSecretOpensTheTable();
}

// Two clicks of a new recording, then the program is killed: nothing of the
// recording reached the vault.
TEST_F(SecretChange, AKilledRecordingKeepsTheOldSecret)
{
    const QString dialog = openSetupFromTheTable();
    const std::string before = readBytes(vaultFile());
    display().clickIn(dialog, setupdialog::kRecord);
    answerMessage(kInformation, QStringLiteral("record-message"));
    display().waitForWindowAt(pid(), QRect(QPoint(0, 0), display().size()));
    display().click(QPoint(40, 300));
    display().click(QPoint(600, 500));
    shot(QStringLiteral("two-clicks"));
    ASSERT_EQ(::kill(pid_t(pid()), SIGKILL), 0);

    EXPECT_EQ(readBytes(vaultFile()), before);
    expectTheOldSecretOpensTheTable();
}
