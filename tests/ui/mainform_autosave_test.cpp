// Every change the user makes in the table window is saved at once, a
// second's changes together; a save that fails is told once, the edit
// stays in the grid, and the next change and the close try again. The
// encrypted vault is saved encrypted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <array>
#include <memory>
#include <vector>

#include "base/cp1252.h"
#include "base/fileio.h"
#include "base/kaldrinoerror.h"
#include "fakeautosaveclock.h"
#include "filetestutil.h"
#include "grid/stringgrid.h"
#include "memorytable.h"
#include "shell/messagebox.h"
#include "tempdir.h"
#include "ui/mainform.h"
#include "vault/inifile.h"
#include "vault/recoverycode.h"
#include "vault/sealedsection.h"
#include "vault/sealedvault.h"
#include "windowdriver.h"

namespace {

using namespace std::chrono_literals;
using Entries = std::vector<MemoryTable::Entry>;

// The window past the gate on a fresh folder, on the fake clock; every
// replacement of the vault file is counted, and fails while `failing`.
class AutoSaveWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessageSeamForTesting([this](const MessageRecord& message) {
            messages.push_back(message);
            return answer;
        });
        base::setWriteFailureForTesting([this](base::WriteStep step) {
            if (step == base::WriteStep::CreateTemp)
                ++writes;
            return failing;
        });
    }

    void TearDown() override
    {
        if (form)
            form->Fields.AccessGranted = false;
        form.reset();
        base::setWriteFailureForTesting({});
        setMessageSeamForTesting({});
    }

    void openWindow(const Entries& entries)
    {
        form = std::make_unique<TMainForm>(folder.path());
        form->Fields.AccessGranted = true;
        form->Fields.IniPath = iniPath();
        form->autoSave().setClockForTesting(std::make_unique<FakeAutoSaveClock>(time));
        StringGrid& grid = *form->Grille;
        grid.setRowCount(int(entries.size()) + 1);
        for (int r = 0; r < int(entries.size()); ++r) {
            grid.setCell(0, r + 1, fromCp1252(entries[size_t(r)].first));
            grid.setCell(1, r + 1, fromCp1252(entries[size_t(r)].second));
        }
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid.setFocus();
    }

    StringGrid& grid() { return *form->Grille; }
    QString iniPath() const { return folder.file(QStringLiteral("kaldrino.ini")); }

    Entries storedEntries() const
    {
        MemoryTable table;
        LoadTable(iniPath(), table);
        return table.entries();
    }

    // Lets the boxes waiting for the event loop show.
    void settle() { QCoreApplication::processEvents(); }

    // The open editor (closed ones linger until deleted).
    QLineEdit* editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

    // Types into a cell, replacing its text, and ends with Enter.
    void editCell(int column, int row, const QString& text)
    {
        grid().setRow(row);
        grid().setCol(column);
        typeText(grid(), text);
        pressKey(grid(), Qt::Key_Return);
    }

    TestFolder folder;
    std::unique_ptr<TMainForm> form;
    std::shared_ptr<FakeAutoSaveTime> time = std::make_shared<FakeAutoSaveTime>();
    std::vector<MessageRecord> messages;
    MsgResult answer = MsgResult::Yes;
    int writes = 0;
    bool failing = false;
};

TEST_F(AutoSaveWindowTest, EachEditThatEndsWithAChangeIsSavedOnce)
{
    openWindow({ { "Banque", "1234" }, { "Poste", "" } });

    // Enter.
    typeText(grid(), QStringLiteral("Impôts"));
    EXPECT_EQ(writes, 0) << "nothing while typing";
    pressKey(grid(), Qt::Key_Return);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(storedEntries(), (Entries { { "Imp\xF4ts", "1234" }, { "Poste", "" } }));

    // Tab.
    time->advance(2s);
    pressKey(grid(), Qt::Key_Tab);
    typeText(grid(), QStringLiteral("k8#z"));
    pressKey(grid(), Qt::Key_Tab);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(storedEntries(), (Entries { { "Imp\xF4ts", "k8#z" }, { "Poste", "" } }));

    // A paste is saved at once, the editor still open; Enter then has
    // nothing more to save.
    time->advance(2s);
    grid().setCol(1);
    pressKey(grid(), Qt::Key_Return);
    ASSERT_NE(editor(), nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("collé"));
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(grid().isEditing());
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(storedEntries(), (Entries { { "Imp\xF4ts", "k8#z" }, { "Poste", "coll\xE9" } }));
    pressKey(grid(), Qt::Key_Return);
    time->advance(2s);
    EXPECT_EQ(writes, 3);

    // A click that leaves a changed cell.
    pressKey(grid(), Qt::Key_Return);
    typeText(grid(), QStringLiteral("2"));
    clickCell(grid(), 0, 1);
    EXPECT_FALSE(grid().isEditing());
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(storedEntries(), (Entries { { "Imp\xF4ts", "k8#z" }, { "Poste", "2" } }));

    // Escape, and an edit that ends as it began, save nothing.
    time->advance(2s);
    typeText(grid(), QStringLiteral("xyz"));
    pressKey(grid(), Qt::Key_Escape);
    pressKey(grid(), Qt::Key_Return);
    pressKey(grid(), Qt::Key_Return);
    time->advance(2s);
    EXPECT_EQ(writes, 4);
    EXPECT_TRUE(messages.empty());
}

// Escape after a paste puts the old text back: the vault, which holds the
// paste, is saved again.
TEST_F(AutoSaveWindowTest, EscapeAfterAPasteSavesTheOldTextAgain)
{
    openWindow({ { "Banque", "1234" } });
    grid().setCol(1);
    pressKey(grid(), Qt::Key_Return);
    QGuiApplication::clipboard()->setText(QStringLiteral("5678"));
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(storedEntries(), (Entries { { "Banque", "5678" } })) << "the editor opens all selected";
    pressKey(grid(), Qt::Key_Escape);
    time->advance(1s);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(storedEntries(), (Entries { { "Banque", "1234" } }));
}

// Several edits within a second: the first at once, the rest in one write
// when the second is over.
TEST_F(AutoSaveWindowTest, ASecondsEditsAreWrittenTogether)
{
    openWindow({ { "a", "1" }, { "b", "2" }, { "c", "3" } });
    for (const char* text : { "x", "y", "z" }) {
        typeText(grid(), QString::fromLatin1(text));
        pressKey(grid(), Qt::Key_Down);
        time->advance(100ms);
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(storedEntries(), (Entries { { "x", "1" }, { "b", "2" }, { "c", "3" } }));
    time->advance(700ms);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(storedEntries(), (Entries { { "x", "1" }, { "y", "2" }, { "z", "3" } }));
}

// A sort moves the entries: saved too.
TEST_F(AutoSaveWindowTest, ASortIsSaved)
{
    openWindow({ { "b", "2" }, { "a", "1" }, { "c", "3" } });
    clickHeader(grid(), 0);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(storedEntries(), (Entries { { "c", "3" }, { "b", "2" }, { "a", "1" } }));
}

// The program's own changes (the gate's load, a reload) are not edits.
TEST_F(AutoSaveWindowTest, LoadingIsNoEdit)
{
    openWindow({ { "a", "1" } });
    form->SaveTable();
    writes = 0;
    time->advance(2s);
    form->LoadTable();
    grid().setCell(0, 1, QStringLiteral("programme"));
    time->advance(2s);
    EXPECT_EQ(writes, 0);
}

TEST_F(AutoSaveWindowTest, AFailedSaveIsToldOnceAndTriedAgainAtTheNextChangeAndAtClose)
{
    openWindow({ { "Banque", "1234" }, { "Poste", "abcd" } });
    failing = true;

    editCell(0, 1, QStringLiteral("Impôts"));
    settle();
    EXPECT_EQ(writes, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MsgKind::Error);
    EXPECT_EQ(
        messages[0].text, QStringLiteral("Impossible d'écrire dans ") + iniPath() + QStringLiteral("."));
    EXPECT_EQ(grid().cell(0, 1), QStringLiteral("Impôts")) << "the edit stays in the grid";

    // The next changes try again, and say nothing more.
    time->advance(2s);
    editCell(1, 1, QStringLiteral("9"));
    time->advance(2s);
    editCell(0, 2, QStringLiteral("Courrier"));
    settle();
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(messages.size(), 1u) << "told once, not once per change";
    EXPECT_FALSE(QFile::exists(iniPath()));

    // The medium is back: the next change writes every edit.
    failing = false;
    time->advance(2s);
    editCell(1, 2, QStringLiteral("e"));
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(storedEntries(), (Entries { { "Imp\xF4ts", "9" }, { "Courrier", "e" } }));

    // A new failure is news again; then the close tries once more, and
    // succeeds.
    failing = true;
    time->advance(2s);
    editCell(1, 2, QStringLiteral("f"));
    settle();
    EXPECT_EQ(messages.size(), 2u);
    failing = false;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(storedEntries(), (Entries { { "Imp\xF4ts", "9" }, { "Courrier", "f" } }));
    EXPECT_EQ(messages.size(), 2u);
}

// The encrypted vault: the edit is sealed under the data key, and no text
// of it is readable in the file.
TEST_F(AutoSaveWindowTest, TheEncryptedVaultIsSavedSealed)
{
    openWindow({ { "Banque", "" } });
    std::array<unsigned char, kSealKeyBytes> key {};
    key.fill(7);
    form->Fields.Sealed = std::make_shared<SealedVault>(SealedVault::createWithDataKeyForTesting(
        key, { QPoint(10, 10) }, QSize(200, 150), NewRecoveryCode(), { 1, 8192 }, { 1, 8192 }));
    form->ApplyVaultLimits();

    grid().setCol(1);
    typeText(grid(), QStringLiteral("Zorglub Ω"));
    pressKey(grid(), Qt::Key_Return);
    EXPECT_EQ(writes, 1);

    const TIniFile ini(iniPath());
    ASSERT_TRUE(HasSealedSection(ini));
    const PlainTable table = form->Fields.Sealed->openTable(ReadSealedSection(ini));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1][0], QStringLiteral("Banque"));
    EXPECT_EQ(table[1][1], QStringLiteral("Zorglub Ω"));
    const std::string bytes = readBytes(iniPath());
    EXPECT_EQ(bytes.find("Zorglub"), std::string::npos);
    EXPECT_EQ(bytes.find("Banque"), std::string::npos);

    // Without its key (dropped by a lock, say) an encrypted vault is never
    // written again in the scrambled form: the save is refused, the file
    // left as it was.
    form->Fields.Sealed.reset();
    EXPECT_THROW(form->SaveTable(), KaldrinoError);
    EXPECT_EQ(readBytes(iniPath()), bytes);
}

} // namespace
