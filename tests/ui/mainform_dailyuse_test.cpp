// The table window in daily use: typing a new entry right after "Ajouter",
// and copying cells or text in the cell editor, a password being taken off
// the clipboard again.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <functional>
#include <memory>

#include "base/cp1252.h"
#include "contextmenudriver.h"
#include "grid/stringgrid.h"
#include "memorytable.h"
#include "shell/clipboardguard.h"
#include "shell/desktop.h"
#include "shell/messagebox.h"
#include "tempdir.h"
#include "ui/mainform.h"
#include "windowdriver.h"

namespace {

using Entries = std::vector<MemoryTable::Entry>;

// The window on a fresh folder, past the gate, showing the given entries
// with the first entry row current. Message boxes are recorded, not shown.
class DailyUseTest : public ::testing::Test {
protected:
    // Only each message's text is kept, and each is answered Ok.
    void SetUp() override
    {
        setMessageSeamForTesting([this](const MessageRecord& message) {
            messages.push_back(message.text);
            return MsgResult::Ok;
        });
    }

    // Some tests shorten the copied-secret lifetime to 50 ms; it goes back to 30 seconds so the
    // next test starts with it.
    void TearDown() override
    {
        setMessageSeamForTesting({});
        setSecretClipboardLifetimeForTesting(std::chrono::seconds(30));
    }

    // Row 0 is the header, so entry i goes into row i + 1; the window must be active and the grid
    // focused for the simulated keys to reach it.
    void openWindow(const std::vector<std::pair<QString, QString>>& entries)
    {
        form = std::make_unique<TMainForm>(folder.path());
        form->Fields.AccessGranted = true;
        form->Fields.IniPath = folder.file(QStringLiteral("kaldrino.ini"));
        StringGrid& grid = *form->Grille;
        grid.setRowCount(int(entries.size()) + 1);
        for (int r = 0; r < int(entries.size()); ++r) {
            grid.setCell(0, r + 1, entries[r].first);
            grid.setCell(1, r + 1, entries[r].second);
        }
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid.setFocus();
    }

    StringGrid& grid() { return *form->Grille; }

    // Rows from 1 on, the header skipped, turned into the Cp1252 bytes the vault stores so they
    // compare with storedEntries.
    Entries gridEntries()
    {
        Entries result;
        for (int r = 1; r < grid().rowCount(); ++r)
            result.emplace_back(toCp1252(grid().cell(0, r)), toCp1252(grid().cell(1, r)));
        return result;
    }

    // Reads the vault file afresh, so it shows what the last save wrote, not what the grid holds.
    Entries storedEntries() const
    {
        MemoryTable table;
        LoadTable(folder.file(QStringLiteral("kaldrino.ini")), table);
        return table.entries();
    }

    // The model's rows are one below the grid's: grid row 2, column 0 is model index (1, 0).
    QPoint cellCentre(int column, int row)
    {
        return grid().visualRect(grid().model()->index(row - 1, column)).center();
    }

    TestFolder folder;
    std::unique_ptr<TMainForm> form;
    QStringList messages;
};

TEST_F(DailyUseTest, TypingRightAfterAddFillsTheNewRow)
{
    openWindow({ { "Banque", "1234" } });
    // Ajouter adds an empty row and saves it at once, as the vault shows before any typing.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(storedEntries(), (Entries { { "Banque", "1234" }, { "", "" } }));

    // Each key goes wherever the keyboard focus is then, as a person's would.
    typeText(grid(), QStringLiteral("Banque été"));
    // Tab ends the description and moves to the same row's password cell; Return then ends that
    // edit and leaves the current cell where it is.
    pressKey(grid(), Qt::Key_Tab);
    typeText(grid(), QStringLiteral("mot de passe"));
    pressKey(grid(), Qt::Key_Return);

    EXPECT_EQ(gridEntries(),
        (Entries { { "Banque", "1234" }, { toCp1252(QStringLiteral("Banque été")), "mot de passe" } }));
    EXPECT_EQ(grid().row(), 2);
    EXPECT_EQ(grid().col(), 1);
    EXPECT_FALSE(grid().isEditing());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DailyUseTest, EscapeRightAfterAddLeavesTheNewRowEmpty)
{
    openWindow({ { "Banque", "1234" } });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    typeText(grid(), QStringLiteral("x"));
    // Escape drops the typed "x", and the keyboard goes back to the grid rather than staying with
    // a closed editor.
    pressKey(grid(), Qt::Key_Escape);
    EXPECT_EQ(gridEntries(), (Entries { { "Banque", "1234" }, { "", "" } }));
    EXPECT_EQ(QApplication::focusWidget(), &grid());
}

// How each way of copying leaves the clipboard: the password column's
// text marked as a secret, the description as plain text.
TEST_F(DailyUseTest, CopiesMarkOnlyThePasswordAsASecret)
{
    openWindow({ { "Messagerie", "plivor" }, { "Impôts", "déjà-vu" } });
    // Each case names a way of copying a cell, the text it should leave on the clipboard and
    // whether that text carries the secret hint.
    struct {
        const char* name;
        int column;
        int row;
        const char* menuItem; // null: Ctrl+C on the cell
        QString copied;
        bool secret;
    } cases[] = {
        { "Copier on a description", 0, 2, "Copier", QStringLiteral("Impôts"), false },
        { "Copier on a password", 1, 2, "Copier", QStringLiteral("déjà-vu"), true },
        { "Copier le mot de passe on a description", 0, 1, "Copier le mot de passe", QStringLiteral("plivor"),
            true },
        { "Ctrl+C on a description", 0, 1, nullptr, QStringLiteral("Messagerie"), false },
        { "Ctrl+C on a password", 1, 2, nullptr, QStringLiteral("déjà-vu"), true },
    };
    for (const auto& c : cases) {
        // Reset before each case, so a copy that does nothing cannot pass on the previous case's
        // text.
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        if (c.menuItem) {
            // Opens the cell's menu, picks the named item and returns every item offered, empty
            // strings standing for separators; the same list is expected on either column.
            const QStringList offered = openContextMenu(
                grid().viewport(), cellCentre(c.column, c.row), QString::fromUtf8(c.menuItem));
            EXPECT_EQ(offered,
                QStringList({ QStringLiteral("Copier"), QStringLiteral("Copier le mot de passe"), QString(),
                    QStringLiteral("Générer un mot de passe"), QStringLiteral("Masquer les mots de passe"),
                    QString(), QStringLiteral("Verrouiller maintenant"),
                    QStringLiteral("Verrouillage automatique"), QString(),
                    QStringLiteral("Annuler la suppression"), QStringLiteral("Exporter..."),
                    QStringLiteral("Importer...") }))
                << c.name;
        } else {
            clickCell(grid(), c.column, c.row);
            pressKey(grid(), Qt::Key_C, Qt::ControlModifier);
        }
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(data->text(), c.copied) << c.name;
        // A copy counts as secret when the clipboard carries the kPasswordManagerHintFormat
        // format, whatever its text.
        EXPECT_EQ(data->hasFormat(QLatin1String(kPasswordManagerHintFormat)), c.secret) << c.name;
    }
    // Over the header row no menu opens, so no items come back.
    EXPECT_TRUE(openContextMenu(grid().horizontalHeader()->viewport(), QPoint(20, 10)).isEmpty())
        << "the header row offers a menu";
}

TEST_F(DailyUseTest, OnlyACopiedPasswordLeavesTheClipboardAfterTheDelay)
{
    // 50 ms, so the clearing comes well within the waits below.
    setSecretClipboardLifetimeForTesting(std::chrono::milliseconds(50));
    openWindow({ { "Messagerie", "plivor" } });
    QClipboard& clipboard = *QGuiApplication::clipboard();

    clickCell(grid(), 1, 1);
    pressKey(grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text(), QStringLiteral("plivor"));
    // qWaitFor runs the event loop until the clipboard is empty, for at most 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard.text().isEmpty(); }, 5000));

    clickCell(grid(), 0, 1);
    pressKey(grid(), Qt::Key_C, Qt::ControlModifier);
    // Six times the secret lifetime later, the plain description is still there: it is never taken
    // off.
    QTest::qWait(300);
    EXPECT_EQ(clipboard.text(), QStringLiteral("Messagerie"));
}

// The cell editor's own copy and cut, from the keyboard or its menu: a
// password leaves marked as a secret and is taken off after the delay, as
// the window's own copies; a description stays plain text.
TEST_F(DailyUseTest, TheCellEditorCopiesAPasswordAsTheWindowDoes)
{
    setSecretClipboardLifetimeForTesting(std::chrono::milliseconds(50));
    openWindow({ { "Messagerie", "plivor" } });
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // Makes a copy step that opens the focused cell editor's own menu and picks the given item;
    // QLineEdit::tr gives the item's text as that menu shows it in the language in use.
    const auto inMenu = [this](const QString& item) {
        return [this, item] {
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            openContextMenu(editor, editor->rect().center(), item);
        };
    };
    struct {
        const char* name;
        int column;
        std::function<void()> copy;
        QString copied;
        bool secret;
    } cases[] = {
        { "Ctrl+C on a password", 1, [this] { pressKey(grid(), Qt::Key_C, Qt::ControlModifier); },
            QStringLiteral("plivor"), true },
        { "Ctrl+X on a password", 1, [this] { pressKey(grid(), Qt::Key_X, Qt::ControlModifier); },
            QStringLiteral("plivor"), true },
        { "menu copy on a password", 1, inMenu(QLineEdit::tr("&Copy")), QStringLiteral("plivor"), true },
        { "menu cut on a password", 1, inMenu(QLineEdit::tr("Cu&t")), QStringLiteral("plivor"), true },
        { "Ctrl+C on a description", 0, [this] { pressKey(grid(), Qt::Key_C, Qt::ControlModifier); },
            QStringLiteral("Messagerie"), false },
        { "menu cut on a description", 0, inMenu(QLineEdit::tr("Cu&t")), QStringLiteral("Messagerie"),
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On the offscreen platform a menu takes the activation, and the
        // grid then closes its editor: each case starts afresh.
        grid().setCell(0, 1, QStringLiteral("Messagerie"));
        grid().setCell(1, 1, QStringLiteral("plivor"));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid().setFocus();
        clipboard.setText(QStringLiteral("avant"));
        // Return opens the cell's editor and Ctrl+A selects all of it, so every copy and cut takes
        // the whole text.
        clickCell(grid(), c.column, 1);
        pressKey(grid(), Qt::Key_Return);
        ASSERT_TRUE(grid().isEditing());
        pressKey(grid(), Qt::Key_A, Qt::ControlModifier);
        c.copy();
        const QMimeData* data = clipboard.mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->text(), c.copied);
        EXPECT_EQ(data->hasFormat(QLatin1String(kPasswordManagerHintFormat)), c.secret);
        // A cut may leave the editor open; Escape closes it, putting the old text back.
        if (grid().isEditing())
            pressKey(grid(), Qt::Key_Escape);
        // Only a secret is taken off after the delay; waiting for it keeps the next case from
        // seeing a clear that belongs to this one.
        if (c.secret) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard.text().isEmpty(); }, 5000));
        }
    }
}

} // namespace
