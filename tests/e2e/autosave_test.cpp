// Nothing typed into the table is lost when the program does not end
// through "Fermer": an edit ended with Enter is in the vault at once, so
// that even a kill leaves it there; an edit still open when the session
// ends (SIGTERM) or when the display goes away is saved before the program
// ends.

#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <sys/types.h>

#include "filetestutil.h"
#include "printers.h"
#include "testpicture.h"
#include "wholeprogram.h"

namespace {

using namespace captions;

const QString kPictureName = QStringLiteral("Plage.jpg");
const Entry kHeader { QStringLiteral("Description"), QStringLiteral("Mot de passe") };
const std::vector<Entry> kEntries { { QStringLiteral("Banque"), QStringLiteral("1234") },
    { QStringLiteral("Poste"), QStringLiteral("abcd") } };

class AutoSaveRun : public WholeProgram {
protected:
    // A scrambled vault with two entries, and the program at its table.
    void SetUp() override
    {
        WholeProgram::SetUp();
        startDisplay(QSize(1024, 768));
        makeTestPicture(appDir() + kPictureName);
        seedVault(vaultFile(), kPictureName, picturesDir(), detailsInShownPicture(), kEntries);
        startProgram();
        answerMessage(kInformation, QStringLiteral("message"));
        clickSecret(detailsOnScreen(), QStringLiteral("clicks"));
        m_table = display().waitForWindow(kTable);
    }

    std::vector<Entry> tableWith(int row, int column, const QString& text) const
    {
        std::vector<Entry> rows { kHeader };
        rows.insert(rows.end(), kEntries.begin(), kEntries.end());
        (column == 0 ? rows[std::size_t(row)].first : rows[std::size_t(row)].second) = text;
        return rows;
    }

    // Types into a cell; the keys reach the program before the test goes
    // on (the screenshot waits for them).
    void typeInto(int column, int row, const QString& text, const QString& step)
    {
        display().clickIn(m_table, tablewindow::cell(column, row));
        display().type(text);
        shot(step);
        QThread::msleep(500);
    }

    QString m_table;
};

} // namespace

// Enter, then the program is killed: the vault already holds the edit.
TEST_F(AutoSaveRun, AnEditEndedWithEnterSurvivesAKill)
{
    const std::vector<Entry> expected = tableWith(1, 1, QStringLiteral("mot de passe changé"));
    typeInto(1, 1, QStringLiteral("mot de passe changé"), QStringLiteral("typed"));
    display().key(QStringLiteral("Return"));

    QElapsedTimer clock;
    clock.start();
    while (readVault(vaultFile()).table != expected && clock.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_LT(clock.elapsed(), 10000) << "the edit was not saved after Enter";
    shot(QStringLiteral("saved"));
    ASSERT_EQ(::kill(pid_t(pid()), SIGKILL), 0);
    EXPECT_THROW(programExitCode(), E2eFailure) << "killed, not ended";

    const VaultContents saved = readVault(vaultFile());
    EXPECT_EQ(saved.table, expected);
    EXPECT_GE(saved.decoys, 1);
    EXPECT_TRUE(saved.oddities.isEmpty()) << saved.oddities.join(QStringLiteral("; ")).toStdString();
}

// The session ends (SIGTERM) while a cell is being edited, no Enter: the
// program saves the editor's text, then ends as usual.
TEST_F(AutoSaveRun, AnOpenEditIsSavedWhenTheSessionEnds)
{
    const std::string before = readBytes(vaultFile());
    typeInto(0, 2, QStringLiteral("Courrier été"), QStringLiteral("typed-no-enter"));
    EXPECT_EQ(readBytes(vaultFile()), before) << "an open edit is saved only when it ends";

    ASSERT_EQ(::kill(pid_t(pid()), SIGTERM), 0);
    expectProgramEnds();
    EXPECT_EQ(readVault(vaultFile()).table, tableWith(2, 0, QStringLiteral("Courrier été")));
    EXPECT_FALSE(QFileInfo::exists(appDir() + QStringLiteral("kaldrino.ini.lock"))) << "the lock was left";
}

// SIGHUP, the other signal of a session's end, does the same.
TEST_F(AutoSaveRun, AnOpenEditIsSavedOnSighup)
{
    typeInto(1, 2, QStringLiteral("zx81"), QStringLiteral("typed-no-enter"));
    ASSERT_EQ(::kill(pid_t(pid()), SIGHUP), 0);
    expectProgramEnds();
    EXPECT_EQ(readVault(vaultFile()).table, tableWith(2, 1, QStringLiteral("zx81")));
}

// The X server goes away under an open edit: Qt ends the program (exit
// code 1), after the table was saved.
TEST_F(AutoSaveRun, AnOpenEditIsSavedWhenTheDisplayGoesAway)
{
    typeInto(0, 1, QStringLiteral("Banque postale"), QStringLiteral("typed-no-enter"));
    stopDisplay();
    EXPECT_EQ(programExitCode(), 1);
    EXPECT_EQ(readVault(vaultFile()).table, tableWith(1, 0, QStringLiteral("Banque postale")));
}
