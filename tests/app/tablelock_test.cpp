#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/accessgate.h"
#include "app/programwindows.h"
#include "app/tablelock.h"
#include "base/cp1252.h"
#include "base/textconv.h"
#include "filetestutil.h"
#include "grid/stringgrid.h"
#include "memorytable.h"
#include "secret/picturebox.h"
#include "shell/messagebox.h"
#include "shell/termination.h"
#include "tempdir.h"
#include "ui/findfield.h"
#include "ui/lockdelaymenu.h"
#include "vault/encryptdecrypt.h"
#include "vault/inifile.h"
#include "vault/recoverycode.h"
#include "vault/sealedsection.h"
#include "vault/sealedvault.h"
#include "vault/tablestore.h"
#include "vault/vaultkdf.h"
#include "vault/vaultlayout.h"
#include "windowdriver.h"

namespace {

using Entries = std::vector<MemoryTable::Entry>;
using Points = std::vector<QPoint>;
using namespace std::chrono_literals;

const QString kPicture = QStringLiteral("code.bmp");
const Points kSecret { QPoint(40, 30), QPoint(150, 110) };
const Points kWrong { QPoint(40, 30), QPoint(100, 60) };
const Entries kEntries { { "Banque", "b4nque" }, { "Courrier", "c0urrier" }, { "Forum", "f0rum" },
    { "Imp\xF4ts", "imp0ts" } };

// The program's windows on a vault whose table is open, the idle timer on
// a clock the test moves.
class TableLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessageSeamForTesting([this](const MessageRecord& message) {
            messages.push_back(message);
            return message.buttons == MsgButtons::Ok ? MsgResult::Ok : answers.at(answered++);
        });
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(QColor(30, 110, 160));
        ASSERT_TRUE(picture.save(folder.file(kPicture), "BMP"));
        TIniFile ini(iniPath());
        ini.WriteEntry(vault::kConfigSection, vault::kImageKey, toCp1252(kPicture));
        ini.UpdateFile();
    }

    void TearDown() override
    {
        windows.reset();
        setMessageSeamForTesting({});
        resetTerminationForTesting();
    }

    QString iniPath() const { return folder.file(QStringLiteral("kaldrino.ini")); }

    void storeScrambled(const Entries& entries) const
    {
        SaveTable(iniPath(), MemoryTable::withEntries(entries));
        TIniFile ini(iniPath());
        const std::string& section = vault::SecretSection();
        ini.WriteEntry(section, EncryptText("nb"), EncryptText(IntToText(int(kSecret.size()))));
        for (int n = 1; n <= int(kSecret.size()); ++n) {
            ini.WriteEntry(
                section, EncryptText("x" + IntToText(n)), EncryptText(IntToText(kSecret[n - 1].x())));
            ini.WriteEntry(
                section, EncryptText("y" + IntToText(n)), EncryptText(IntToText(kSecret[n - 1].y())));
        }
        ini.UpdateFile();
    }

    void storeEncrypted(const Entries& entries) const
    {
        PlainTable table { { QStringLiteral("Description"), QStringLiteral("Mot de passe") } };
        for (const auto& [description, password] : entries)
            table.push_back({ fromCp1252(description), fromCp1252(password) });
        SealedVault vault
            = SealedVault::create(kSecret, QSize(200, 150), NewRecoveryCode(), InteractiveKdfParams());
        TIniFile ini(iniPath());
        vault.write(ini, table);
        ini.UpdateFile();
    }

    // At each showing of the click-secret screen in turn: notes what it
    // and the program look like, clicks that showing's points, then Escape.
    void clickWhenShown(std::vector<Points> showings)
    {
        if (showings.empty())
            return;
        TShowGraph& screen = windows->ShowGraph;
        whenVisible(screen, [this, &screen, showings]() mutable {
            const TMainForm& form = windows->MainForm;
            seen.push_back({ screen.Mode, screen.Label1->text(), form.isVisible(), form.Fields.AccessGranted,
                form.Fields.Sealed != nullptr, watchedKey.expired(), gridEntries() });
            const Points points = showings.front();
            showings.erase(showings.begin());
            clickWhenShown(showings);
            for (const QPoint& point : points)
                QTest::mouseClick(screen.Image1, Qt::LeftButton, Qt::NoModifier, point);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
    }

    void open()
    {
        windows = std::make_unique<ProgramWindows>(folder.path(), [this] { return now; });
        clickWhenShown({ kSecret });
        windows->MainForm.show();
        ASSERT_TRUE(windows->MainForm.isVisible());
        seen.clear();
        messages.clear();
        windows->MainForm.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&windows->MainForm));
    }

    Entries gridEntries() const
    {
        const StringGrid& grid = *windows->MainForm.Grille;
        Entries result;
        for (int r = 1; r < grid.rowCount(); ++r)
            result.emplace_back(toCp1252(grid.cell(0, r)), toCp1252(grid.cell(1, r)));
        return result;
    }

    Entries storedEntries() const
    {
        MemoryTable table;
        LoadTable(iniPath(), table);
        return table.entries();
    }

    struct Seen {
        QString mode;
        QString label;
        bool tableShown;
        bool granted;
        bool key;
        bool watchedKeyGone;
        Entries grid;
    };

    TestFolder folder;
    std::unique_ptr<ProgramWindows> windows;
    std::uint32_t now = 1000;
    std::vector<MessageRecord> messages;
    std::vector<MsgResult> answers; // to each question in turn
    std::size_t answered = 0;
    std::vector<Seen> seen;
    std::weak_ptr<SealedVault> watchedKey;
};

// Sorted, filtered, a cell half typed: locked and opened again, the window
// shows the same rows, order, filter and current cell; while locked,
// nothing of the table is left in the window, and the vault holds it all.
TEST_F(TableLockTest, CtrlLLocksAndTheRightClicksBringTheTableBackAsItWas)
{
    storeScrambled(kEntries);
    open();
    TMainForm& form = windows->MainForm;
    StringGrid& grid = *form.Grille;
    clickHeader(grid, 0); // descending
    form.Edit1->setText(QStringLiteral("r")); // Courrier, Forum
    grid.setFocus();
    grid.setRow(3); // Courrier, after the sort
    grid.setCol(1);
    ASSERT_EQ(grid.cell(0, 3), QStringLiteral("Courrier"));
    grid.editCurrentCell();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
    const Entries sorted { { "Imp\xF4ts", "imp0ts" }, { "Forum", "f0rum" }, { "Courrier", "c0urrier!" },
        { "Banque", "b4nque" } };

    clickWhenShown({ kSecret });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Lock.locked(); }, 15000));

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mode, QStringLiteral("verif"));
    EXPECT_EQ(seen[0].label, LockedScreenText());
    EXPECT_FALSE(seen[0].tableShown);
    EXPECT_FALSE(seen[0].granted);
    EXPECT_EQ(seen[0].grid, (Entries { { "", "" } }));
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    EXPECT_EQ(storedEntries(), sorted);

    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Fields.AccessGranted);
    EXPECT_EQ(gridEntries(), sorted);
    EXPECT_EQ(grid.sortColumn(), 0);
    EXPECT_FALSE(grid.sortAscending());
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("r"));
    EXPECT_FALSE(grid.isRowShown(1));
    EXPECT_TRUE(grid.isRowShown(2));
    EXPECT_TRUE(grid.isRowShown(3));
    EXPECT_FALSE(grid.isRowShown(4));
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(grid.col(), 1);
    EXPECT_EQ(windows->ShowGraph.Label1->text().startsWith(QStringLiteral("Kaldrino - ")), true);
    EXPECT_TRUE(windows->Lock.idleTimer().running());
}

// Wrong clicks ask again; "&Oui" shows the screen again, and the right
// clicks open the table. Declining ends the program: the window closes
// without writing anything more.
TEST_F(TableLockTest, ARefusalAsksAgainAndDecliningEndsWithTheTableSaved)
{
    storeScrambled(kEntries);
    open();
    TMainForm& form = windows->MainForm;

    answers = { MsgResult::Yes };
    clickWhenShown({ kWrong, kSecret });
    windows->Lock.lockNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Lock.locked(); }, 15000));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, RetryQuestion());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(gridEntries(), kEntries);

    form.Grille->setCell(1, 1, QStringLiteral("chang\u00E9"));
    Entries changed = kEntries;
    changed[0].second = "chang\xE9";
    answers.push_back(MsgResult::No);
    clickWhenShown({ kWrong });
    windows->Lock.lockNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2 && !windows->ShowGraph.isVisible(); }, 15000));
    QTest::qWait(50);
    const std::string saved = readBytes(iniPath());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Fields.AccessGranted);
    EXPECT_EQ(storedEntries(), changed);
    // A close or the end of the session now writes nothing.
    form.close();
    EXPECT_EQ(readBytes(iniPath()), saved);
}

// The lock drops the data key of an encrypted vault (its last holder goes,
// and guarded memory is wiped as it is freed); the clicks derive it again,
// and the table is saved encrypted after.
TEST_F(TableLockTest, AnEncryptedVaultsKeyIsDroppedAndDerivedAgainFromTheClicks)
{
    storeEncrypted({ { "Banque", "\xE9t\xE9" } });
    open();
    TMainForm& form = windows->MainForm;
    ASSERT_NE(form.Fields.Sealed, nullptr);
    watchedKey = form.Fields.Sealed;
    clickWhenShown({ kSecret });
    windows->Lock.lockNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Lock.locked(); }, 20000));

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].key);
    EXPECT_TRUE(seen[0].watchedKeyGone);
    EXPECT_EQ(seen[0].grid, (Entries { { "", "" } }));
    ASSERT_NE(form.Fields.Sealed, nullptr);
    EXPECT_EQ(gridEntries(), (Entries { { "Banque", "\xE9t\xE9" } }));

    form.Grille->setCell(1, 1, QStringLiteral("\u2603"));
    form.SaveTable();
    const TIniFile ini(iniPath());
    EXPECT_FALSE(ini.SectionHasKeys(vault::SecretSection()));
    const SealedHeader header = ReadSealedSection(ini);
    const std::optional<SealedVault> reopened = SealedVault::unlockWithClicks(header, kSecret);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->openTable(header)[1][1], QStringLiteral("\u2603"));
}

// The lock comes inside the setup dialog's own question: both close, the
// question as "&Non" (the program goes on), the dialog without a change;
// the table comes back.
TEST_F(TableLockTest, OpenWindowsAndMessageBoxesCloseAsCancel)
{
    storeScrambled(kEntries);
    open();
    TMainForm& form = windows->MainForm;
    setMessageSeamForTesting({}); // real boxes from here
    bool boxWasUp = false;
    bool setupWasUp = false;
    whenVisible(windows->GraphPass, [&] {
        setupWasUp = true;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(100, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                boxWasUp = box != nullptr;
                clickWhenShown({ kSecret });
                windows->Lock.lockNow();
            });
            windows->GraphPass.Button6Click(); // "Voulez-vous vraiment abandonner..."
        });
    });
    QTimer::singleShot(0, [&] { form.Button4Click(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1 && !windows->Lock.locked(); }, 15000));

    EXPECT_TRUE(setupWasUp);
    EXPECT_TRUE(boxWasUp);
    EXPECT_FALSE(TerminationRequested());
    EXPECT_FALSE(windows->GraphPass.isVisible());
    EXPECT_FALSE(seen[0].tableShown);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(gridEntries(), kEntries);
}

// No input for the delay locks; any key or click starts the count again,
// the delay chosen in the window holds at once, and "Jamais" never locks.
TEST_F(TableLockTest, TheDelayWithoutInputLocks)
{
    storeScrambled(kEntries);
    open();
    TMainForm& form = windows->MainForm;
    TableLock& lock = windows->Lock;
    IdleTimer& idle = lock.idleTimer();
    EXPECT_EQ(form.LockDelay->minutes(), 5); // no key in the vault

    now += 4 * 60'000 + 59'000;
    idle.look();
    EXPECT_FALSE(lock.locked());
    EXPECT_EQ(idle.nextLookIn(), 1s);
    QTest::keyClick(form.Grille, Qt::Key_Down);
    now += 4 * 60'000 + 59'000;
    idle.look();
    EXPECT_FALSE(lock.locked());

    // A key the program sends itself is no input.
    QKeyEvent made(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(form.Grille, &made);
    clickWhenShown({ kSecret });
    form.LockDelay->choose(1);
    EXPECT_EQ(TIniFile(iniPath()).ReadEntry(vault::kConfigSection, vault::kLockMinutesKey), "1");
    // Choosing took effect at once.
    EXPECT_TRUE(lock.locked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lock.locked(); }, 15000));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(gridEntries(), kEntries);

    form.LockDelay->choose(0);
    now += 24 * 3600'000;
    idle.look();
    EXPECT_FALSE(lock.locked());
    EXPECT_EQ(TIniFile(iniPath()).ReadEntry(vault::kConfigSection, vault::kLockMinutesKey), "0");
}

// Before access is granted there is nothing to lock.
TEST_F(TableLockTest, NothingLocksBeforeAccess)
{
    storeScrambled(kEntries);
    windows = std::make_unique<ProgramWindows>(folder.path(), [this] { return now; });
    windows->Lock.lockNow();
    now += 3600'000;
    windows->Lock.idleTimer().look();
    EXPECT_FALSE(windows->Lock.locked());
    EXPECT_TRUE(windows->Lock.idleTimer().running());
}

// The clock's milliseconds wrap at 32 bits; the count goes on across.
TEST(IdleTimerTest, CountsAcrossTheClocksWrap)
{
    std::uint32_t now = 0xFFFFFFFFu - 30'000;
    int idle = 0;
    IdleTimer timer([] { return 1; }, [&idle] { ++idle; }, [&now] { return now; });
    timer.start();
    EXPECT_EQ(timer.nextLookIn(), 60s);
    now += 59'000; // past the wrap
    timer.look();
    EXPECT_EQ(idle, 0);
    EXPECT_EQ(timer.nextLookIn(), 1s);
    now += 1'000;
    timer.look();
    EXPECT_EQ(idle, 1);
    EXPECT_FALSE(timer.running());
    now += 3600'000;
    timer.look(); // stopped: tells once
    EXPECT_EQ(idle, 1);
}

} // namespace
