// The end of the desktop session, and the display going away, save the
// open table first, the open editor's text included, and show nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <csignal>
#include <memory>

#include "app/sessionend.h"
#include "base/cp1252.h"
#include "base/fileio.h"
#include "grid/stringgrid.h"
#include "memorytable.h"
#include "shell/messagebox.h"
#include "shell/termination.h"
#include "tempdir.h"
#include "ui/mainform.h"
#include "windowdriver.h"

namespace {

using Entries = std::vector<MemoryTable::Entry>;

// One row of the message table: a Qt message type and text, and whether MessageEndsTheProgram must
// answer true for them; name becomes the test's suffix through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P.
struct MessageCase {
    const char* name;
    QtMsgType type;
    const char* message;
    bool ends;
};

class EndingMessages : public ::testing::TestWithParam<MessageCase> { };

TEST_P(EndingMessages, AreKnown)
{
    const MessageCase& c = GetParam();
    // The words alone do not decide: "debugWithTheWords" carries them at QtDebugMsg and "quoted"
    // has them after other text, and both expect false.
    EXPECT_EQ(MessageEndsTheProgram(c.type, QString::fromUtf8(c.message)), c.ends);
}

// The warnings are Qt 6.4's own words, printed right before its xcb
// platform calls exit(1) and its Wayland platform _exit(1).
INSTANTIATE_TEST_SUITE_P(Qt64, EndingMessages,
    ::testing::Values(MessageCase { "xcbEventLoop", QtWarningMsg,
                          "The X11 connection broke (error 1). Did the X11 server die?", true },
        MessageCase { "xlibIoError", QtWarningMsg, "The X11 connection broke: I/O error (code 1)", true },
        MessageCase {
            "wayland", QtWarningMsg, "The Wayland connection broke. Did the Wayland compositor die?", true },
        MessageCase { "waylandError", QtWarningMsg,
            "The Wayland connection experienced a fatal error: Protocol error", true },
        MessageCase { "anyFatal", QtFatalMsg, "ASSERT: \"x\" in file y.cpp, line 1", true },
        MessageCase { "anotherWarning", QtWarningMsg, "QXcbConnection: XCB error: 3 (BadWindow)", false },
        MessageCase { "debugWithTheWords", QtDebugMsg, "The X11 connection broke", false },
        MessageCase { "quoted", QtWarningMsg, "said: The X11 connection broke", false }),
    [](const auto& info) { return std::string(info.param.name); });

// The window past the gate, with an edit open in a cell.
class SessionEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every message box lands in messages instead of the screen and is answered Ok, so a test
        // can assert that no box came up.
        setMessageSeamForTesting([this](const MessageRecord& message) {
            messages.push_back(message);
            return MsgResult::Ok;
        });
        // Access and the ini path are set before the window shows, and the window must be active
        // before keys are typed into the grid.
        form = std::make_unique<TMainForm>(folder.path());
        form->Fields.AccessGranted = true;
        form->Fields.IniPath = iniPath();
        StringGrid& grid = *form->Grille;
        grid.setCell(0, 1, QStringLiteral("Banque"));
        grid.setCell(1, 1, QStringLiteral("1234"));
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid.setFocus();
        // Row 1 holds Banque and 1234; typing into column 1 opens an editor whose text, tapé, is
        // not yet in the cell, and a save must pick it up.
        grid.setCol(1);
        typeText(grid, QStringLiteral("tapé"));
        // Every test starts with this edit still open.
        ASSERT_TRUE(grid.isEditing());
    }

    void TearDown() override
    {
        // Both hooks are cleared so that the next test writes and shows messages normally.
        base::setWriteFailureForTesting({});
        form->Fields.AccessGranted = false;
        form.reset();
        setMessageSeamForTesting({});
    }

    QString iniPath() const { return folder.file(QStringLiteral("kaldrino.ini")); }
    // Loads the file from disk into a fresh MemoryTable, so checks see what was written, not what
    // the window holds.
    Entries storedEntries() const
    {
        MemoryTable table;
        LoadTable(iniPath(), table);
        return table.entries();
    }

    TestFolder folder;
    std::unique_ptr<TMainForm> form;
    std::vector<MessageRecord> messages;
};

TEST_F(SessionEndTest, TheOpenTableIsSavedWithTheOpenEditorsText)
{
    EXPECT_TRUE(SaveTableAtSessionEnd(*form));
    // Stored entries are cp1252 bytes, so é is 0xE9; 1234 is gone because the editor's text
    // replaced it.
    EXPECT_EQ(storedEntries(), (Entries { { "Banque", "tap\xE9" } }));
    EXPECT_TRUE(form->Grille->isEditing()) << "the window is left as it is";
    EXPECT_TRUE(messages.empty());
}

TEST_F(SessionEndTest, NothingIsSavedWhenTheTableIsNotOpen)
{
    // Two cases, each returning false: the window hidden, then shown but without access granted.
    form->hide(); // locked, or not shown yet: the gate
    // Removed so that the final exists check sees only what SaveTableAtSessionEnd might write.
    QFile::remove(iniPath()); // where hiding the open editor saved the edit
    EXPECT_FALSE(SaveTableAtSessionEnd(*form));
    form->show();
    form->Fields.AccessGranted = false;
    EXPECT_FALSE(SaveTableAtSessionEnd(*form));
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(SessionEndTest, AFailedSaveShowsNothing)
{
    // The hook returns true for every WriteStep, so each write fails: the result is false and no
    // file appears.
    base::setWriteFailureForTesting([](base::WriteStep) { return true; });
    EXPECT_FALSE(SaveTableAtSessionEnd(*form));
    // Runs queued events, so a box posted for later would still be caught.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.empty()) << "no box as the session ends";
    EXPECT_FALSE(QFile::exists(iniPath()));
}

// The whole path, as the program installs it: the display's broken
// connection, SIGTERM and SIGHUP. (Once per process: the signals' handlers
// stay.)
TEST_F(SessionEndTest, SignalsAndTheDisplaysEndSaveFirst)
{
    // Polls done, running events in 50 ms slices for up to 5 s, and returns its last answer, so a
    // timeout gives false.
    const auto waitFor = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    };
    auto sessionEnd = std::make_unique<SessionEnd>(*qApp);

    // Until saveFirst is given a form, the broken-connection warning saves nothing.
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    EXPECT_FALSE(QFile::exists(iniPath())) << "nothing before saveFirst";

    sessionEnd->saveFirst(*form);
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    EXPECT_EQ(storedEntries(), (Entries { { "Banque", "tap\xE9" } }));

    // For each signal, x is appended to the open edit; raising the signal must both save tapéx and
    // set TerminationRequested. Termination is reset and the cell set back to tapé, so the next
    // round expects the same text.
    for (int signal : { SIGTERM, SIGHUP }) {
        SCOPED_TRACE(signal);
        typeText(*form->Grille, QStringLiteral("x"));
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(waitFor([] { return TerminationRequested(); })) << "the program does not end";
        EXPECT_EQ(storedEntries(), (Entries { { "Banque", "tap\xE9x" } }));
        resetTerminationForTesting();
        // The next signal's text.
        form->Grille->setCell(1, 1, QStringLiteral("tapé"));
    }
    // Neither the warning nor the signals showed a box.
    EXPECT_TRUE(messages.empty());

    // Gone with main's end: the messages are Qt's alone again.
    sessionEnd.reset();
    // With the SessionEnd gone, the file is removed so the last check shows the same warning no
    // longer saves.
    QFile::remove(iniPath());
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    EXPECT_FALSE(QFile::exists(iniPath()));
}

} // namespace
