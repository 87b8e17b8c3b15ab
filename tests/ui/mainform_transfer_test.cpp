// The table window's ways back and out: undoing the last deletion, and
// the export and import of the table as CSV.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <deque>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "base/cp1252.h"
#include "contextmenudriver.h"
#include "filetestutil.h"
#include "grid/stringgrid.h"
#include "memorytable.h"
#include "shell/filedialog.h"
#include "shell/messagebox.h"
#include "tempdir.h"
#include "ui/mainform.h"
#include "windowdriver.h"

namespace {

using Entries = std::vector<MemoryTable::Entry>;

// The window on a fresh folder, past the gate, showing the given entries
// with the first entry row current. Message boxes are recorded and
// answered with `answer`.
class TransferTest : public ::testing::Test {
public:
    // Queued answers are used first, one per box in order; once the queue is empty every box gets
    // `answer`.
    void SetUp() override
    {
        setMessageSeamForTesting([this](const MessageRecord& message) {
            messages.push_back(message);
            if (answers.empty())
                return answer;
            const MsgResult next = answers.front();
            answers.pop_front();
            return next;
        });
        // Every file dialog is recorded by mode and given the same chosenFile, set by the test
        // before the menu item is chosen.
        setFileDialogSeamForTesting([this](FileDialogMode mode, const QString&) -> std::optional<QString> {
            dialogs.push_back(mode);
            return chosenFile;
        });
    }

    void TearDown() override
    {
        setMessageSeamForTesting({});
        setFileDialogSeamForTesting({});
    }

    // The same setup as the tools fixture: entry i goes to grid row i+1, below the header, and
    // saves go to the temporary folder.
    void openWindow(const Entries& entries)
    {
        form = std::make_unique<TMainForm>(folder.path());
        form->Fields.AccessGranted = true;
        form->Fields.IniPath = iniPath();
        StringGrid& grid = *form->Grille;
        grid.setRowCount(int(entries.size()) + 1);
        for (int r = 0; r < int(entries.size()); ++r) {
            grid.setCell(0, r + 1, fromCp1252(entries[r].first));
            grid.setCell(1, r + 1, fromCp1252(entries[r].second));
        }
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid.setFocus();
    }

    StringGrid& grid() { return *form->Grille; }
    QString iniPath() const { return folder.file(QStringLiteral("kaldrino.ini")); }

    // Turns the grid's rows back into Windows-1252 pairs so they compare directly with Entries;
    // the header row is skipped.
    Entries gridEntries()
    {
        Entries result;
        for (int r = 1; r < grid().rowCount(); ++r)
            result.emplace_back(toCp1252(grid().cell(0, r)), toCp1252(grid().cell(1, r)));
        return result;
    }

    Entries storedEntries() const
    {
        MemoryTable table;
        LoadTable(iniPath(), table);
        return table.entries();
    }

    // Grid rows count from 1, past the header, but the model has no header row, so cellCentre(0,
    // 1) is model index (0, 0).
    QPoint cellCentre(int column, int row)
    {
        return grid().visualRect(grid().model()->index(row - 1, column)).center();
    }

    // Clicking the delete button asks first; with `answer` at Yes the row goes.
    void deleteRow(int row)
    {
        grid().setRow(row);
        QTest::mouseClick(form->Button3, Qt::LeftButton);
    }

    // Every menu is opened on the first entry's description cell; the item is read as UTF-8 so
    // accented names match.
    void chooseInMenu(const char* item)
    {
        openContextMenu(grid().viewport(), cellCentre(0, 1), QString::fromUtf8(item));
    }

    TestFolder folder;
    std::unique_ptr<TMainForm> form;
    std::vector<MessageRecord> messages;
    // Queued answers, each taken by one box in order.
    std::deque<MsgResult> answers; // then `answer` for every other box
    MsgResult answer = MsgResult::Yes;
    std::vector<FileDialogMode> dialogs;
    std::optional<QString> chosenFile;
};

const Entries kFour { { "a", "1" }, { "b", "2" }, { "c", "3" }, { "d", "4" } };

// Ctrl+Z or the menu item puts the deleted entry back at its row, saved at
// once, and the window's close stores it there.
TEST_F(TransferTest, UndoPutsTheDeletedEntryBackAtItsPlace)
{
    // Rows 2 and 3 are in the middle; row 4 is last, so the entry must come back at the end.
    struct {
        const char* name;
        int row;
        std::function<void(TransferTest&)> undo;
    } cases[] = {
        { "Ctrl+Z, middle row", 2,
            [](TransferTest& t) { pressKey(t.grid(), Qt::Key_Z, Qt::ControlModifier); } },
        { "Ctrl+Z, last row", 4,
            [](TransferTest& t) { pressKey(t.grid(), Qt::Key_Z, Qt::ControlModifier); } },
        { "menu, middle row", 3,
            [](TransferTest& t) {
                openContextMenu(
                    t.grid().viewport(), t.cellCentre(0, 1), QStringLiteral("Annuler la suppression"));
            } },
    };
    for (const auto& c : cases) {
        openWindow(kFour);
        deleteRow(c.row);
        ASSERT_EQ(gridEntries().size(), 3u) << c.name;
        // Undo runs with nothing else touched since the deletion.
        c.undo(*this);
        EXPECT_EQ(gridEntries(), kFour) << c.name;
        EXPECT_EQ(storedEntries(), kFour) << c.name << ": not saved at the undo";
        // The current row goes back to the row the entry was deleted from.
        EXPECT_EQ(grid().row(), c.row) << c.name;
        EXPECT_TRUE(form->Button3->isEnabled()) << c.name;
        EXPECT_FALSE(form->UndoDeleteAction->isEnabled()) << c.name << ": undone twice";

        // Closing the window saves; the file must still hold all four entries afterwards.
        form->close();
        EXPECT_EQ(storedEntries(), kFour) << c.name;
    }
}

// Only the last deletion, and only until the table changes otherwise.
TEST_F(TransferTest, UndoIsGoneOnceTheTableChanges)
{
    // Each change comes after row 2 ("b", "2") was deleted; after it, Ctrl+Z must not bring "b"
    // back.
    struct {
        const char* name;
        std::function<void(TransferTest&)> change;
        Entries left;
    } cases[] = {
        { "an edit", [](TransferTest& t) { t.grid().setCell(1, 1, QStringLiteral("x")); },
            { { "a", "x" }, { "c", "3" }, { "d", "4" } } },
        { "Ajouter", [](TransferTest& t) { QTest::mouseClick(t.form->Button2, Qt::LeftButton); },
            { { "a", "1" }, { "c", "3" }, { "d", "4" }, { "", "" } } },
        { "a sort", [](TransferTest& t) { clickHeader(t.grid(), 0); },
            { { "d", "4" }, { "c", "3" }, { "a", "1" } } },
        { "another deletion, undone",
            [](TransferTest& t) {
                // With a, c and d left, row 3 is "d"; undoing that deletion uses up the one undo,
                // so "b" stays gone.
                t.deleteRow(3);
                pressKey(t.grid(), Qt::Key_Z, Qt::ControlModifier);
            },
            { { "a", "1" }, { "c", "3" }, { "d", "4" } } },
    };
    for (const auto& c : cases) {
        openWindow(kFour);
        deleteRow(2);
        c.change(*this);
        // A change may leave a cell editor open; Escape closes it so that Ctrl+Z reaches the grid
        // rather than the editor.
        if (grid().isEditing())
            pressKey(grid(), Qt::Key_Escape);
        pressKey(grid(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(form->UndoDeleteAction->isEnabled()) << c.name;
        EXPECT_EQ(gridEntries(), c.left) << c.name;
    }

    // A declined deletion leaves nothing to undo.
    openWindow(kFour);
    // Declining the deletion leaves all four rows, and nothing becomes undoable.
    answer = MsgResult::No;
    deleteRow(2);
    EXPECT_FALSE(form->UndoDeleteAction->isEnabled());
}

TEST_F(TransferTest, ExportWarnsThenWritesTheTableOwnerOnly)
{
    // The description holds the byte 0xF4 (written "Impôts" in the expected file); the password
    // starts with "="; the second row contains a comma and quotes.
    openWindow({ { "Imp\xF4ts", "=1+1" }, { "a,b", "dit \"oui\"" } }); // Windows-1252
    const QString csv = folder.file(QStringLiteral("export.csv"));
    // An existing file, readable by others, so the overwrite and the tightened mode can both be
    // seen.
    ASSERT_TRUE(writeBytes(csv, "ancien"));
    ASSERT_EQ(::chmod(QFile::encodeName(csv).constData(), 0644), 0);
    chosenFile = csv;

    // "&Non", the default, ends it before the file dialog.
    answer = MsgResult::No;
    chooseInMenu("Exporter...");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MsgKind::Warning);
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNoDefaultNo);
    EXPECT_NE(messages[0].text.indexOf(QStringLiteral("ne sera pas protégé")), -1);
    EXPECT_NE(messages[0].text.indexOf(QStringLiteral("Supprimez-le")), -1);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(readBytes(csv), "ancien");

    answer = MsgResult::Yes;
    chooseInMenu("Exporter...");
    EXPECT_EQ(dialogs, std::vector<FileDialogMode> { FileDialogMode::Save });
    // A header line first, every field quoted, quotes doubled, CRLF line endings, and an
    // apostrophe in front of the cell that began with "=".
    EXPECT_EQ(readBytes(csv),
        "\"Description\",\"Mot de passe\"\r\n\"Impôts\",\"'=1+1\"\r\n\"a,b\",\"dit \"\"oui\"\"\"\r\n");
    // 0600 although the file was 0644 before the export.
    EXPECT_EQ(fileMode(csv), mode_t(0600));
    // The second box comes after the write; if the count is wrong, its text is printed.
    EXPECT_EQ(messages.size(), 2u) << messages.back().text.toStdString();
}

TEST_F(TransferTest, ExportNeverWritesThroughALink)
{
    openWindow({ { "Banque", "1234" } });
    const QString target = folder.file(QStringLiteral("ailleurs.txt"));
    ASSERT_TRUE(writeBytes(target, "à garder"));
    const QString link = folder.file(QStringLiteral("export.csv"));
    // export.csv is a symbolic link to another file that must stay untouched.
    ASSERT_TRUE(QFile::link(target, link));
    chosenFile = link;

    chooseInMenu("Exporter...");
    EXPECT_EQ(readBytes(target), "à garder");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The warning is answered Yes, and the second box reports the refusal, naming the link path as
    // chosen.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].kind, MsgKind::Error);
    EXPECT_EQ(messages[1].text, QStringLiteral("Impossible d'écrire dans ") + link + QLatin1Char('.'));
}

// Starts with a UTF-8 byte order mark; only the url, username and password columns feed an entry,
// as the test below expects.
const char kFirefoxCsv[]
    = "\xEF\xBB\xBF\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\","
      "\"timeCreated\",\"timeLastUsed\",\"timePasswordChanged\"\r\n"
      "\"https://www.labanquepostale.fr/\",\"jean.dupont\",\"s3cret\",,\"\",\"{1}\",\"1\",\"1\",\"1\"\r\n"
      "\"https://forum.exemple.org/\",\"\",\"azerty\",,\"\",\"{2}\",\"1\",\"1\",\"1\"\r\n"
      "\"https://mail.exemple.fr/\",\"marie\",\"1234\",,\"\",\"{3}\",\"1\",\"1\",\"1\"\r\n";

TEST_F(TransferTest, ImportAppendsTheNewEntriesAfterConfirmingTheCounts)
{
    // One entry is in the table already.
    openWindow({ { "mail.exemple.fr (marie)", "1234" } });
    const QString csv = folder.file(QStringLiteral("firefox.csv"));
    ASSERT_TRUE(writeBytes(csv, kFirefoxCsv));
    chosenFile = csv;

    answer = MsgResult::No;
    chooseInMenu("Importer...");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(messages[0].text,
        QStringLiteral("Entrées trouvées dans « firefox.csv » : 3.\rDéjà dans le tableau, ignorées : 1."
                       "\r\rAjouter 2 entrées au tableau ?"));
    // "Non" adds nothing and saves nothing: still the header and one row, and no vault file.
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_FALSE(QFile::exists(iniPath())) << "saved without an import";

    answer = MsgResult::Yes;
    chooseInMenu("Importer...");
    // New entries go after the existing row, in file order; an empty user name gives just the
    // host, with no parentheses.
    const Entries expected { { "mail.exemple.fr (marie)", "1234" },
        { "www.labanquepostale.fr (jean.dupont)", "s3cret" }, { "forum.exemple.org", "azerty" } };
    EXPECT_EQ(gridEntries(), expected);
    EXPECT_EQ(storedEntries(), expected);
}

// A file the scrambled vault cannot keep whole: its cells are listed before
// anything is added, and only "&Oui" imports the rest.
TEST_F(TransferTest, ImportListsTheCellsTheScrambledVaultCannotKeep)
{
    const QString csv = folder.file(QStringLiteral("chromium.csv"));
    ASSERT_TRUE(writeBytes(csv,
        "name,url,username,password\n银行,https://b.cn,li,x\nForum,https://f.fr,,ok\nLong,,,"
            + std::string(256, 'x') + "\n"));
    chosenFile = csv;
    for (MsgResult choice : { MsgResult::No, MsgResult::Yes }) {
        openWindow({ { "a", "1" } });
        messages.clear();
        // The warning gets `choice`; any box after it gets `answer`, which is Yes.
        answers = { choice };
        chooseInMenu("Importer...");
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].kind, MsgKind::Warning);
        EXPECT_EQ(messages[0].buttons, MsgButtons::YesNoDefaultNo);
        EXPECT_NE(
            messages[0].text.indexOf(QStringLiteral("\rligne 2, description\rligne 4, mot de passe\r")), -1)
            << messages[0].text.toStdString();
        const Entries expected = choice == MsgResult::Yes ? Entries { { "a", "1" }, { "Forum", "ok" } }
                                                          : Entries { { "a", "1" } };
        EXPECT_EQ(gridEntries(), expected);
        // "Oui" leads to a second box after the import; "Non" stops at the warning.
        EXPECT_EQ(messages.size(), choice == MsgResult::Yes ? 2u : 1u);
    }
}

TEST_F(TransferTest, ImportRefusesAFileItCannotReadAndChangesNothing)
{
    const QString big = folder.file(QStringLiteral("gros.csv"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // (64 << 20) + 1 is 67,108,865 bytes, one byte more than 64 MiB.
        ASSERT_TRUE(file.resize((qint64(64) << 20) + 1)); // sparse: no disk taken
    }
    const QString garbage = folder.file(QStringLiteral("binaire.csv"));
    std::string bytes = "url,username,password\n";
    // 131 shares no factor with 256, so each run of 256 bytes holds every byte value once: i = 1
    // gives 131, and i = 2 gives 262 % 256 = 6.
    for (int i = 0; i < 4096; ++i)
        bytes += char((i * 131) % 256);
    ASSERT_TRUE(writeBytes(garbage, bytes));
    const QString fifo = folder.file(QStringLiteral("tube.csv"));
    // A reader that opens a FIFO waits for a writer, so the import has to refuse it by its type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        const char* name;
        QString path;
        QString says;
    } cases[] = {
        { "over 64 MiB", big, QStringLiteral("« gros.csv » ne peut pas être importé : il dépasse 64 Mo.") },
        { "a folder", folder.path(), QStringLiteral("n'est pas un fichier ordinaire lisible") },
        { "a pipe", fifo,
            QStringLiteral("« tube.csv » ne peut pas être importé : ce n'est pas un fichier ordinaire") },
        { "garbage", garbage, QStringLiteral("« binaire.csv » ne peut pas être importé.\r") },
    };
    for (const auto& c : cases) {
        openWindow({ { "a", "1" } });
        // Saved first, so the vault file exists and its bytes can be compared after the failed
        // import.
        form->SaveTable();
        const std::string before = readBytes(iniPath());
        messages.clear();
        chosenFile = c.path;
        chooseInMenu("Importer...");
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].kind, MsgKind::Error) << c.name;
        // Only part of the text is matched; if the match fails, the whole text is printed.
        EXPECT_NE(messages[0].text.indexOf(c.says), -1) << c.name << ": " << messages[0].text.toStdString();
        EXPECT_EQ(gridEntries(), (Entries { { "a", "1" } })) << c.name;
        // The vault file is not rewritten at all, byte for byte.
        EXPECT_EQ(readBytes(iniPath()), before) << c.name;
    }
}

} // namespace
