// The table window's everyday tools: the find field, masked passwords, the
// password generator, and pastes the vault cannot keep whole.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <vector>

#include "base/cp1252.h"
#include "grid/stringgrid.h"
#include "memorytable.h"
#include "shell/messagebox.h"
#include "tempdir.h"
#include "ui/findfield.h"
#include "ui/mainform.h"
#include "windowdriver.h"

namespace {

using Entries = std::vector<MemoryTable::Entry>;

// The window on a fresh folder, past the gate, with the given entries.
// Message boxes are recorded and answered with `answer`.
class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessageSeamForTesting([this](const MessageRecord& message) {
            messages.push_back(message);
            return answer;
        });
    }

    void TearDown() override { setMessageSeamForTesting({}); }

    void openWindow(const Entries& entries)
    {
        form = std::make_unique<TMainForm>(folder.path());
        form->Fields.AccessGranted = true;
        form->Fields.IniPath = folder.file(QStringLiteral("kaldrino.ini"));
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

    Entries storedEntries() const
    {
        MemoryTable table;
        LoadTable(folder.file(QStringLiteral("kaldrino.ini")), table);
        return table.entries();
    }

    std::vector<int> shownRows()
    {
        std::vector<int> rows;
        for (int r = 1; r < grid().rowCount(); ++r) {
            if (grid().isRowShown(r))
                rows.push_back(r);
        }
        return rows;
    }

    TestFolder folder;
    std::unique_ptr<TMainForm> form;
    std::vector<MessageRecord> messages;
    MsgResult answer = MsgResult::Yes;
};

// ---- Find as you type

TEST_F(ToolsTest, FindFieldFiltersByDescriptionAndHandsOverToTheGrid)
{
    Entries entries;
    for (int i = 1; i <= 40; ++i)
        entries.emplace_back("Compte " + std::to_string(i), "m" + std::to_string(i));
    entries[29].first = toCp1252(QStringLiteral("Banque Été"));
    entries[34].first = "banque en ligne";
    openWindow(entries);

    EXPECT_EQ(form->Edit1->placeholderText(), QStringLiteral("Rechercher (Ctrl+F)"));
    form->Edit1->setText(QStringLiteral("ancienne"));
    pressKey(grid(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
    EXPECT_EQ(form->Edit1->selectedText(), QStringLiteral("ancienne")) << "Ctrl+F selects the text";

    typeText(grid(), QStringLiteral("BANQUE"));
    EXPECT_EQ(shownRows(), (std::vector<int> { 30, 35 }));
    pressKey(grid(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), &grid());
    EXPECT_EQ(grid().row(), 30);
    EXPECT_TRUE(form->Button3->isEnabled());

    // Accents aside, with each key.
    form->Edit1->setFocus();
    form->Edit1->selectAll();
    typeText(grid(), QStringLiteral("ete"));
    EXPECT_EQ(shownRows(), (std::vector<int> { 30 }));
    pressKey(grid(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &grid());
    EXPECT_EQ(grid().row(), 30);

    // Nothing found: nothing to delete.
    form->Edit1->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(shownRows().empty());
    EXPECT_FALSE(form->Button3->isEnabled());

    form->Edit1->setFocus();
    pressKey(grid(), Qt::Key_Escape);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_EQ(shownRows().size(), 40u);
}

// Edits, a sort, a delete and "Ajouter" while a find is on: each save holds
// every row, found or not, in the table's order.
TEST_F(ToolsTest, WhileFindingEverySaveWritesEveryRow)
{
    openWindow({ { "Banque", "b1" }, { "Impots", "i1" }, { "banque pro", "b2" }, { "Zoo", "z1" },
        { "Abc banque", "b3" } });
    form->Edit1->setText(QStringLiteral("banque"));
    ASSERT_EQ(shownRows(), (std::vector<int> { 1, 3, 5 }));

    // An edit in a row found, then a sort by password, descending.
    grid().setFocus();
    grid().setRow(3);
    grid().setCol(1);
    typeText(grid(), QStringLiteral("X"));
    pressKey(grid(), Qt::Key_Return);
    clickHeader(grid(), 1);
    clickHeader(grid(), 1);
    form->SaveTable();
    Entries expected { { "Zoo", "z1" }, { "Impots", "i1" }, { "Abc banque", "b3" }, { "Banque", "b1" },
        { "banque pro", "X" } };
    EXPECT_EQ(storedEntries(), expected);
    EXPECT_EQ(shownRows(), (std::vector<int> { 3, 4, 5 }));

    // Delete asks about the row shown and current, and removes it alone.
    grid().setRow(4);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Voulez-vous vraiment supprimer Banque (b1) ?"));
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(storedEntries(), expected);
    EXPECT_TRUE(grid().isRowShown(grid().row()));

    // "Ajouter" shows every row again, and the new one is current.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_EQ(shownRows().size(), 5u);
    EXPECT_EQ(grid().row(), 5);
    expected.emplace_back("", "");
    EXPECT_EQ(storedEntries(), expected);
}

} // namespace
