/*
 * Exercises the password table window through simulated keys, clicks and wheel turns, then checks
 * the grid, the buttons, the message boxes and the vault file. Each test makes a TMainForm on a
 * fresh TestFolder, past the gate, with the given entries in grid rows 1 on, row 0 being the
 * header. Message boxes go through a seam that records them and returns the fixture's answer, so a
 * test sets the answer before the action that asks. Two parameterised suites reuse the fixture,
 * one deleting a given row, one clicking column headers. storedEntries reads the file back, so a
 * test sees what a save wrote, not what the grid shows.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "base/cp1252.h"
#include "filetestutil.h"
#include "grid/stringgrid.h"
#include "memorytable.h"
#include "shell/desktop.h"
#include "shell/messagebox.h"
#include "shell/titlebar.h"
#include "shell/windowframe.h"
#include "tempdir.h"
#include "ui/mainform.h"
#include "ui/urllabel.h"
#include "vault/decoys.h"
#include "windowdriver.h"

namespace {

using Entries = std::vector<MemoryTable::Entry>;

// A password list window on a fresh folder, past the gate: access granted,
// showing the given entries, with the first entry row current.
class MainFormTest : public ::testing::Test {
protected:
    // The answer is read as each box shows, so a test sets it before the action that asks.
    void SetUp() override
    {
        setMessageSeamForTesting([this](const MessageRecord& message) {
            messages.push_back(message);
            return answer;
        });
    }

    void TearDown() override
    {
        setMessageSeamForTesting({});
        setShellOpenSeamForTesting({});
    }

    // EXPECT rather than ASSERT on the activation: gtest's ASSERT macros only work in functions
    // returning void, and this one returns the form.
    TMainForm& openWindow(const Entries& entries)
    {
        form = std::make_unique<TMainForm>(folder.path());
        form->Fields.AccessGranted = true;
        form->Fields.IniPath = iniPath();
        StringGrid& grid = *form->Grille;
        grid.setRowCount(int(entries.size()) + 1);
        for (int r = 0; r < int(entries.size()); ++r) {
            grid.setCell(0, r + 1, QString::fromStdString(entries[r].first));
            grid.setCell(1, r + 1, QString::fromStdString(entries[r].second));
        }
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid.setFocus();
        return *form;
    }

    StringGrid& grid() { return *form->Grille; }

    QString iniPath() const { return folder.file(QStringLiteral("kaldrino.ini")); }

    // Entry rows only, row 0 being the header, each cell's text taken as UTF-8.
    Entries gridEntries()
    {
        Entries result;
        for (int r = 1; r < grid().rowCount(); ++r)
            result.emplace_back(grid().cell(0, r).toStdString(), grid().cell(1, r).toStdString());
        return result;
    }

    Entries storedEntries() const
    {
        MemoryTable table;
        LoadTable(iniPath(), table);
        return table.entries();
    }

    std::string vaultBytes() const { return readBytes(iniPath()); }

    TestFolder folder;
    std::unique_ptr<TMainForm> form;
    std::vector<MessageRecord> messages;
    MsgResult answer = MsgResult::Yes;
};

// Delete (Button3) is enabled only when the current row is below row 1; keys, clicks and the wheel
// all move the current row, and each updates the button.
TEST_F(MainFormTest, DeleteIsEnabledExactlyBelowTheFirstEntryRow)
{
    openWindow({ { "a", "1" }, { "b", "2" }, { "c", "3" } });
    QPushButton& del = *form->Button3;
    EXPECT_FALSE(del.isEnabled());

    pressKey(grid(), Qt::Key_Down);
    EXPECT_TRUE(del.isEnabled());
    pressKey(grid(), Qt::Key_Down);
    EXPECT_TRUE(del.isEnabled());
    pressKey(grid(), Qt::Key_Up);
    pressKey(grid(), Qt::Key_Up);
    EXPECT_EQ(grid().row(), 1);
    EXPECT_FALSE(del.isEnabled());

    clickCell(grid(), 1, 3);
    EXPECT_TRUE(del.isEnabled());
    clickCell(grid(), 0, 1);
    EXPECT_FALSE(del.isEnabled());

    // A wheel step of -1 moves the current row down one, +1 back up.
    turnWheel(grid(), -1);
    EXPECT_EQ(grid().row(), 2);
    EXPECT_TRUE(del.isEnabled());
    turnWheel(grid(), 1);
    EXPECT_FALSE(del.isEnabled());
}

TEST_F(MainFormTest, AddMakesTheNewRowCurrentAndStoresIt)
{
    openWindow({ { "Banque", "1234" }, { "Forum", "azerty" } });
    clickCell(grid(), 1, 1);
    // The new row goes at the end whatever row was current: with two entries the grid grows to 4
    // rows, header included, and row 3 becomes current in column 0.
    QTest::mouseClick(form->Button2, Qt::LeftButton);

    EXPECT_EQ(grid().rowCount(), 4);
    EXPECT_EQ(grid().row(), 3);
    EXPECT_EQ(grid().col(), 0);
    EXPECT_TRUE(form->Button3->isEnabled());
    const Entries expected { { "Banque", "1234" }, { "Forum", "azerty" }, { "", "" } };
    EXPECT_EQ(storedEntries(), expected);
    EXPECT_TRUE(messages.empty());
}

// One delete: the entries shown, the row deleted, the entries that should remain and the row
// current after.
struct DeleteCase {
    const char* name;
    Entries entries;
    int row;
    Entries left;
    int currentAfter;
};

const Entries kThree { { "a", "1" }, { "b", "2" }, { "c", "3" } };

class DeleteRowTest : public MainFormTest, public ::testing::WithParamInterface<DeleteCase> { };

TEST_P(DeleteRowTest, RemovesTheRowAndStoresTheRest)
{
    const DeleteCase& c = GetParam();
    openWindow(c.entries);
    grid().setRow(c.row);
    QTest::mouseClick(form->Button3, Qt::LeftButton);

    // Every delete asks one Yes/No confirmation, answered Yes by the fixture; Delete stays enabled
    // only if the row left current is below row 1.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(gridEntries(), c.left);
    EXPECT_EQ(grid().row(), c.currentAfter);
    EXPECT_EQ(form->Button3->isEnabled(), c.currentAfter > 1);
    EXPECT_EQ(storedEntries(), c.left);
}

// Deleting the last of three moves the current row up to 2; deleting the middle keeps row 2, now
// showing "c"; deleting the second of two leaves row 1, where Delete is off.
INSTANTIATE_TEST_SUITE_P(Rows, DeleteRowTest,
    ::testing::Values(DeleteCase { "last", kThree, 3, { { "a", "1" }, { "b", "2" } }, 2 },
        DeleteCase { "middle", kThree, 2, { { "a", "1" }, { "c", "3" } }, 2 },
        DeleteCase { "secondOfTwo", { { "a", "1" }, { "b", "2" } }, 2, { { "a", "1" } }, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, DeleteAsksWithDescriptionAndPassword)
{
    openWindow({ { "a", "1" }, { "Messagerie", "plivor" }, { "", "" } });
    // No keeps both rows, so row 3 is still the empty entry for the second delete.
    answer = MsgResult::No;

    grid().setRow(2);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    grid().setRow(3);
    QTest::mouseClick(form->Button3, Qt::LeftButton);

    ASSERT_EQ(messages.size(), 2u);
    // The question quotes the description, then the password in parentheses; the empty entry
    // leaves two spaces and empty parentheses.
    EXPECT_EQ(messages[0].text, QStringLiteral("Voulez-vous vraiment supprimer Messagerie (plivor) ?"));
    EXPECT_EQ(messages[1].text, QStringLiteral("Voulez-vous vraiment supprimer  () ?"));
}

TEST_F(MainFormTest, DeclinedDeleteChangesNothing)
{
    // No and Cancel both decline; the window is made afresh for each, replacing the previous form.
    for (MsgResult declined : { MsgResult::No, MsgResult::Cancel }) {
        openWindow({ { "a", "1" }, { "b", "2" } });
        // Saved first so there are bytes to compare: the file must stay byte for byte as it was,
        // not merely hold the same entries.
        form->SaveTable();
        const std::string before = vaultBytes();
        answer = declined;

        grid().setRow(2);
        QTest::mouseClick(form->Button3, Qt::LeftButton);

        const Entries unchanged { { "a", "1" }, { "b", "2" } };
        EXPECT_EQ(gridEntries(), unchanged);
        EXPECT_EQ(grid().row(), 2);
        EXPECT_EQ(vaultBytes(), before);
    }
}

// One run of header clicks: the columns clicked, in order, and the descriptions then expected from
// row 1 down.
struct SortCase {
    const char* name;
    Entries entries;
    std::vector<int> headerClicks;
    std::vector<std::string> descriptions;
};

class HeaderClickTest : public MainFormTest, public ::testing::WithParamInterface<SortCase> { };

TEST_P(HeaderClickTest, SortsTheEntryRows)
{
    const SortCase& c = GetParam();
    openWindow(c.entries);
    grid().setRow(2);
    for (int column : c.headerClicks)
        clickHeader(grid(), column);

    std::vector<std::string> descriptions;
    for (const auto& entry : gridEntries())
        descriptions.push_back(entry.first);
    EXPECT_EQ(descriptions, c.descriptions);
    EXPECT_EQ(grid().row(), 2) << "the current row index stays";
}

// The first click on the description column sorts descending, the second ascending; digits compare
// by value, so 9, 10, 100; other text by character code, capitals first; a first click on the
// password column sorts ascending, giving y, x, z for passwords a, b, c.
INSTANTIATE_TEST_SUITE_P(Clicks, HeaderClickTest,
    ::testing::Values(SortCase { "firstClickOnDescriptionDescends", { { "b", "" }, { "a", "" }, { "c", "" } },
                          { 0 }, { "c", "b", "a" } },
        SortCase {
            "secondClickAscends", { { "b", "" }, { "a", "" }, { "c", "" } }, { 0, 0 }, { "a", "b", "c" } },
        SortCase {
            "numbersByValue", { { "10", "" }, { "9", "" }, { "100", "" } }, { 0, 0 }, { "9", "10", "100" } },
        SortCase { "textByCharacterCode", { { "abc", "" }, { "Abc", "" }, { "Zoo", "" } }, { 0, 0 },
            { "Abc", "Zoo", "abc" } },
        // By the bytes the vault stores: the euro sign is 0x80, before "é".
        SortCase {
            "textByStoredByte", { { "é", "" }, { "€", "" }, { "z", "" } }, { 0, 0 }, { "z", "€", "é" } },
        SortCase { "passwordColumnFirstClickAscends", { { "x", "b" }, { "y", "a" }, { "z", "c" } }, { 1 },
            { "y", "x", "z" } }),
    [](const auto& info) { return std::string(info.param.name); });

// With one entry a header click changes neither the order nor the sort state; once a second entry
// exists, the first click still descends, leaving "seul" above "autre".
TEST_F(MainFormTest, HeaderClickWithOneEntryDoesNothing)
{
    openWindow({ { "seul", "1" } });
    clickHeader(grid(), 0);
    EXPECT_TRUE(grid().sortAscending());
    clickHeader(grid(), 1);
    EXPECT_EQ(grid().sortColumn(), 0);

    grid().setRowCount(3);
    grid().setCell(0, 2, QStringLiteral("autre"));
    clickHeader(grid(), 0);
    EXPECT_EQ(grid().cell(0, 1), QStringLiteral("seul")) << "the first click after still descends";
}

TEST_F(MainFormTest, ClosingStoresTheSortedOrder)
{
    openWindow({ { "b", "2" }, { "a", "1" }, { "c", "3" } });
    // One descending click, so the close must store c, b, a.
    clickHeader(grid(), 0);

    EXPECT_TRUE(form->close());
    const Entries sorted { { "c", "3" }, { "b", "2" }, { "a", "1" } };
    EXPECT_EQ(storedEntries(), sorted);
}

TEST_F(MainFormTest, ClosingRewritesAnUnchangedTable)
{
    // Two saves within one millisecond would draw the same decoys: give
    // each save its own clock reading.
    std::uint32_t clock = 1000;
    // Each reading adds 7919, so no two saves read the same value.
    setDecoyClockForTesting([&clock] { return clock += 7919; });
    openWindow({ { "a", "1" } });
    form->SaveTable();
    const std::string before = vaultBytes();

    // Button1 closes the window, saving even with nothing changed.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    setDecoyClockForTesting(nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_NE(vaultBytes(), before) << "fresh decoys at every save";
    const Entries same { { "a", "1" } };
    EXPECT_EQ(storedEntries(), same);
}

TEST_F(MainFormTest, ClosingWithoutAccessSavesNothing)
{
    openWindow({ { "a", "1" } });
    form->Fields.AccessGranted = false;
    // Without access granted the close goes through, but no vault file is created.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(QFile::exists(iniPath()));
}

// Where the window carries our own title bar (Wayland): the close box
// alone, which closes the way the window's own close does, saving the
// table; the controls keep their places in the client area.
TEST_F(MainFormTest, OurOwnTitleBarOffersOnlyTheCloseBoxWhichSaves)
{
    // An unframed form, never shown, gives the reference positions; the frame is forced only while
    // the tested form is made, and that form keeps it afterwards.
    const TMainForm plain(folder.path());
    WindowFrame::forceForTesting(true);
    openWindow({ { "a", "1" } });
    WindowFrame::forceForTesting(false);
    const WindowFrame* frame = WindowFrame::of(*form);
    ASSERT_NE(frame, nullptr);

    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint) << "Qt's own decorations would show";
    QToolButton* close = frame->titleBar()->closeButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(frame->titleBar()->findChildren<QAbstractButton*>(), QList<QAbstractButton*> { close });
    EXPECT_EQ(frame->titleBar()->shownCaption(), QStringLiteral("Mots de passe"));
    const QRect client = WindowFrame::clientArea(*form);
    // The client area is 450 by 480, and the window's size is fixed, its minimum equal to its
    // maximum.
    EXPECT_EQ(client.size(), QSize(450, 480));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const std::pair<QWidget*, QWidget*> controls[] = { { form->Grille, plain.Grille },
        { form->Panel1, plain.Panel1 }, { form->Button1, plain.Button1 }, { form->Button4, plain.Button4 },
        { form->UrlLabel1, plain.UrlLabel1 }, { form->Label1, plain.Label1 } };
    // Each control's offset from the client area's corner must equal its offset in the unframed
    // form.
    for (const auto& [framed, unframed] : controls)
        EXPECT_EQ(
            framed->mapTo(form.get(), QPoint(0, 0)) - client.topLeft(), unframed->mapTo(&plain, QPoint(0, 0)))
            << unframed->metaObject()->className();

    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    const Entries stored { { "a", "1" } };
    EXPECT_EQ(storedEntries(), stored);
}

TEST_F(MainFormTest, EnterKeepsTheTypedTextAndEscapePutsTheOldTextBack)
{
    openWindow({ { "Banque", "1234" } });

    typeText(grid(), QStringLiteral("Poste"));
    EXPECT_TRUE(grid().isEditing());
    // Enter on an open editor keeps the text and closes it; Escape closes it, putting back what
    // the cell held before.
    pressKey(grid(), Qt::Key_Return);
    EXPECT_FALSE(grid().isEditing());
    EXPECT_EQ(grid().cell(0, 1), QStringLiteral("Poste"));

    pressKey(grid(), Qt::Key_Return);
    EXPECT_TRUE(grid().isEditing()) << "Enter on a closed cell opens its editor";
    typeText(grid(), QStringLiteral("xyz"));
    pressKey(grid(), Qt::Key_Escape);
    EXPECT_FALSE(grid().isEditing());
    EXPECT_EQ(grid().cell(0, 1), QStringLiteral("Poste"));
}

TEST_F(MainFormTest, TabFromTheEditorKeepsTheTextAndMovesOn)
{
    // Two empty entries: Tab goes description, password, then the next row's description.
    openWindow({ { "", "" }, { "", "" } });

    typeText(grid(), QStringLiteral("Impôts"));
    pressKey(grid(), Qt::Key_Tab);
    typeText(grid(), QStringLiteral("k8#z"));
    pressKey(grid(), Qt::Key_Tab);
    EXPECT_EQ(grid().cell(0, 1), QStringLiteral("Impôts"));
    EXPECT_EQ(grid().cell(1, 1), QStringLiteral("k8#z"));
    EXPECT_EQ(grid().row(), 2);
    EXPECT_EQ(grid().col(), 0);
    EXPECT_TRUE(form->Button3->isEnabled());

    // From row 2's description, two Tabs reach its password, then wrap to row 1.
    pressKey(grid(), Qt::Key_Tab);
    pressKey(grid(), Qt::Key_Tab);
    EXPECT_EQ(grid().row(), 1) << "Tab from the last cell wraps to the first entry";
    EXPECT_EQ(QApplication::focusWidget(), form->Grille) << "Tab never leaves the grid";
}

TEST_F(MainFormTest, AnOpenEditIsSavedOnClose)
{
    openWindow({ { "Banque", "1234" } });
    pressKey(grid(), Qt::Key_Tab);
    typeText(grid(), QStringLiteral("nouveau"));
    ASSERT_TRUE(grid().isEditing());

    // The edit is still open at close; the close ends it and saves the typed text.
    EXPECT_TRUE(form->close());
    const Entries expected { { "Banque", "nouveau" } };
    EXPECT_EQ(storedEntries(), expected);
}

TEST_F(MainFormTest, TheEditorTakesOnlyWhatTheVaultKeeps)
{
    openWindow({ { "", "" } });
    // Characters outside Cp1252 are dropped and the text is cut at 255: of "é€Ωœ中" plus 300 "a",
    // "é€œ" and 252 "a" remain, 3 + 252 = 255.
    typeText(grid(), QStringLiteral("é€Ωœ中"));
    typeText(grid(), QString(300, QLatin1Char('a')));
    pressKey(grid(), Qt::Key_Return);

    const QString kept = grid().cell(0, 1);
    EXPECT_EQ(kept.size(), 255);
    EXPECT_TRUE(kept.startsWith(QStringLiteral("é€œa")));
    form->close();
    // The stored bytes, read back as Cp1252, give the same text the grid kept.
    EXPECT_EQ(fromCp1252(storedEntries().at(0).first), kept);
}

TEST_F(MainFormTest, AFailedSaveOnCloseKeepsTheWindowOpen)
{
    openWindow({ { "Banque", "1234" } });
    ASSERT_TRUE(QDir().mkdir(iniPath())); // the vault's name is taken by a folder
    answer = MsgResult::No; // to "Voulez-vous fermer Kaldrino sans enregistrer ?"

    // The save fails with an error, then No to closing without saving keeps the window open with
    // its edit.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, MsgKind::Error);
    EXPECT_EQ(
        messages[0].text, QStringLiteral("Impossible d'écrire dans ") + iniPath() + QStringLiteral("."));
    EXPECT_EQ(messages[1].text, CloseWithoutSavingQuestion());
    EXPECT_EQ(grid().cell(0, 1), QStringLiteral("Banque"));

    // Once the folder is gone, Button1 saves and the window hides.
    ASSERT_TRUE(QDir().rmdir(iniPath()));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    const Entries expected { { "Banque", "1234" } };
    EXPECT_EQ(storedEntries(), expected);
}

TEST_F(MainFormTest, ChangingTheSecretSavesBeforeTheSetupDialogOpens)
{
    openWindow({ { "Banque", "1234" } });
    QDialog setup;
    // setGraphPass gives the form the dialog Button4 opens; whenVisible reads the file as the
    // dialog shows, then rejects it so the click returns.
    form->setGraphPass(&setup);
    Entries storedWhileOpen;
    bool shown = false;
    whenVisible(setup, [&] {
        shown = true;
        storedWhileOpen = storedEntries();
        setup.reject();
    });

    // The typed text is left in an open editor; the click must end the edit and save before the
    // dialog appears.
    typeText(grid(), QStringLiteral("Poste"));
    QTest::mouseClick(form->Button4, Qt::LeftButton);

    EXPECT_TRUE(shown);
    const Entries expected { { "Poste", "1234" } };
    EXPECT_EQ(storedWhileOpen, expected);
}

TEST_F(MainFormTest, TheLogoAndTheLinkOpenTheGuide)
{
    std::vector<QString> opened;
    // The seam records each target instead of opening it.
    setShellOpenSeamForTesting([&](const QString& target) { opened.push_back(target); });
    openWindow({ { "a", "1" } });

    QTest::mouseClick(form->Image1, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    QTest::mouseClick(form->UrlLabel1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));

    const QString guide = folder.file(QStringLiteral("kaldrino-guide.html"));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], guide);
    // The logo opens the guide's path; the link gives a URL naming the same local file.
    EXPECT_EQ(QUrl(opened[1]).toLocalFile(), guide);
    EXPECT_EQ(form->UrlLabel1->text(), QStringLiteral("kaldrino-guide.html"));
}

TEST_F(MainFormTest, TheHeaderRowIsDrawnBold)
{
    openWindow({ { "a", "1" } });
    for (int row : { 0, 1 }) {
        QBrush brush;
        QFont font;
        // cellAppearance fills in the brush and font for a cell; only the header row, row 0, is
        // bold.
        grid().cellAppearance(row, 0, brush, font);
        EXPECT_EQ(font.bold(), row == 0) << "row " << row;
    }
}

} // namespace
