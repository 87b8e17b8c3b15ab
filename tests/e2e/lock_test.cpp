// The table locks when left alone, and on Ctrl+L: the table window goes,
// the click-secret screen asks for the clicks, and the right clicks bring
// the window back with its rows.

#include <QThread>

#include "filetestutil.h"
#include "printers.h"
#include "testpicture.h"
#include "vault/inifile.h"
#include "vault/vaultlayout.h"
#include "wholeprogram.h"
#include "windowmanager.h"

namespace {

using namespace captions;

const QString kPictureName = QStringLiteral("Montagne.jpg");
const std::vector<Entry> kEntries { { QStringLiteral("Banque Été"), QStringLiteral("n0ël-42") },
    { QStringLiteral("Courrier"), QStringLiteral("c0urrier") },
    { QStringLiteral("Forum"), QStringLiteral("f0rum") } };

std::vector<Entry> tableOf(const std::vector<Entry>& entries)
{
    std::vector<Entry> rows { { QStringLiteral("Description"), QStringLiteral("Mot de passe") } };
    rows.insert(rows.end(), entries.begin(), entries.end());
    return rows;
}

class LockRun : public WholeProgram {
protected:
    void TearDown() override
    {
        m_manager.reset();
        WholeProgram::TearDown();
    }

    // A vault with its table, then the program opened on it.
    QString openTheTable()
    {
        makeTestPicture(appDir() + kPictureName);
        seedVault(vaultFile(), kPictureName, picturesDir(), detailsInShownPicture(), kEntries);
        startProgram();
        answerMessage(kInformation, QStringLiteral("message"));
        clickSecret(detailsOnScreen(), QStringLiteral("clicks"));
        const QString table = display().waitForWindow(kTable);
        shot(QStringLiteral("table"));
        return table;
    }

    // "Verrouillage automatique", "Après 1 minute" from a cell's menu, with
    // the keyboard: six items down, the submenu, its first item.
    void chooseOneMinute(const QString& table)
    {
        const QRect client = display().geometry(table);
        display().click(client.topLeft() + tablewindow::cell(1, 1).center(), 3);
        for (int item = 0; item < 6; ++item)
            display().key(QStringLiteral("Down"));
        display().key(QStringLiteral("Right"));
        shot(QStringLiteral("delay-menu"));
        display().key(QStringLiteral("Return"));
        QThread::msleep(300);
        EXPECT_EQ(TIniFile(vaultFile()).ReadEntry(vault::kConfigSection, vault::kLockMinutesKey), "1");
    }

    // The screen that stands for the locked table.
    QString lockScreen() const
    {
        return display().waitForWindowAt(
            pid(), QRect(QPoint(0, 0), display().size()), std::chrono::seconds(5));
    }

    void startWindowManager() { m_manager = std::make_unique<WindowManager>(display()); }
    const WindowManager& manager() const { return *m_manager; }

private:
    std::unique_ptr<WindowManager> m_manager;
};

// A minute's delay, chosen in the window: after 65 s without input the
// window is gone and the vault holds the table; the right clicks bring the window back, and its
// rows are those that its close saves.
TEST_F(LockRun, AMinuteWithoutInputLocksTheTable)
{
    startDisplay(QSize(1024, 768));
    QString table = openTheTable();
    chooseOneMinute(table);
    display().clickIn(table, tablewindow::cell(0, 2)); // the last input

    QThread::sleep(65);
    EXPECT_EQ(display().windowsNamed(kTable), QStringList()) << "the table window is still shown";
    lockScreen();
    shot(QStringLiteral("locked"));
    EXPECT_EQ(readVault(vaultFile()).table, tableOf(kEntries));

    clickSecret(detailsOnScreen(), QStringLiteral("unlock"));
    table = display().waitForWindow(kTable, std::chrono::seconds(30));
    shot(QStringLiteral("unlocked"));
    display().clickIn(table, tablewindow::kClose);
    expectProgramEnds();
    EXPECT_EQ(readVault(vaultFile()).table, tableOf(kEntries));
}

// Under a window manager, Ctrl+L: the screen takes the full-screen state,
// wrong clicks are refused and tried again on "&Oui", and the window comes
// back filtered as it was; declining the next try ends the program.
TEST_F(LockRun, CtrlLLocksUnderOpenbox)
{
    startDisplay(QSize(1024, 768));
    startWindowManager();
    QString table = openTheTable();
    chooseOneMinute(table);
    display().clickIn(table, tablewindow::cell(0, 1));
    display().key(QStringLiteral("ctrl+f"));
    display().type(QStringLiteral("r"));
    display().clickIn(table, tablewindow::cell(0, 1)); // Courrier, the first row shown
    display().key(QStringLiteral("ctrl+l"));
    const QString screen = lockScreen();
    EXPECT_EQ(display().windowsNamed(kTable), QStringList());
    EXPECT_TRUE(manager()
                    .atoms(screen, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")));
    shot(QStringLiteral("locked"));

    std::vector<QPoint> wrong = detailsOnScreen();
    wrong[1] += QPoint(40, 0);
    clickSecret(wrong, QStringLiteral("wrong"));
    answerMessage(kConfirmation, QStringLiteral("try-again"), QStringLiteral("alt+o"));
    clickSecret(detailsOnScreen(), QStringLiteral("unlock"));
    table = display().waitForWindow(kTable, std::chrono::seconds(30));
    shot(QStringLiteral("unlocked-filtered"));

    // Locked again, and the second try declined: the program ends, the
    // table saved by the lock.
    display().focus(table);
    display().key(QStringLiteral("ctrl+l"));
    lockScreen();
    clickSecret(wrong, QStringLiteral("wrong-again"));
    answerMessage(kConfirmation, QStringLiteral("declined"), QStringLiteral("alt+n"));
    expectProgramEnds();
    EXPECT_EQ(readVault(vaultFile()).table, tableOf(kEntries));
}

} // namespace
