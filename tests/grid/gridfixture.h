/*
 * Shared fixture for the grid tests. SetUp builds a shown, focused StringGrid with two header
 * texts in row 0 and a row-changing handler. The handler records every (old, new) pair and refuses
 * any move into refusedRow. Tests then call fill to put entries in rows 1 onward. They drive the
 * grid through real key, mouse and header events aimed at whichever widget would receive them. Row
 * numbers everywhere count the header as row 0.
 */
#pragma once

#include "grid/stringgrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// A grid the size of the table window's, shown, with the window's header
// texts, recording every row-changing notification.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<StringGrid>();
        // The drawing tests depend on this size: it yields a 261-pixel first column and a
        // 429-pixel viewport.
        grid->resize(433, 305);
        grid->setCell(0, 0, "Description");
        grid->setCell(1, 0, "Mot de passe");
        // Recording comes before the refusal, so a refused move still shows up in changes.
        grid->onRowChanging = [this](int oldRow, int newRow, bool& allow) {
            changes.emplace_back(oldRow, newRow);
            if (newRow == refusedRow)
                allow = false;
        };
        grid->show();
        // Waiting for exposure keeps later grabs and clicks off an unmapped window. ASSERT ends
        // the test if the window never shows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        grid->activateWindow();
        grid->setFocus();
    }

    // Replaces the entries; the header stays.
    void fill(const std::vector<std::pair<QString, QString>>& entries)
    {
        // One more row than there are entries, for the header. The header cells themselves are not
        // rewritten.
        grid->setRowCount(int(entries.size()) + 1);
        for (size_t i = 0; i < entries.size(); ++i) {
            grid->setCell(0, int(i) + 1, entries[i].first);
            grid->setCell(1, int(i) + 1, entries[i].second);
        }
        // Drops any notifications the resize caused, so each test counts only its own.
        changes.clear();
    }

    // Returns entry cells only, rows 1 to rowCount() - 1, so expectations leave out the header.
    QStringList column(int c) const
    {
        QStringList cells;
        for (int r = 1; r < grid->rowCount(); ++r)
            cells << grid->cell(c, r);
        return cells;
    }

    // Keys go to the open editor, or to the grid.
    QWidget* keyTarget() const
    {
        if (QLineEdit* editor = openEditor())
            return editor;
        return grid.get();
    }

    // An editor counts only while visible, so a hidden line edit left in the viewport is ignored.
    QLineEdit* openEditor() const
    {
        for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(keyTarget(), k, modifiers);
    }

    // Qt Test's own helper only knows ASCII.
    void type(const QString& text)
    {
        for (QChar c : text) {
            // ASCII goes through keyClick. Any other character is sent with its own text and the
            // key code of its upper-case form, e.g. é as key É with text é.
            if (c.unicode() < 0x80)
                QTest::keyClick(keyTarget(), c.toLatin1());
            else
                QTest::sendKeyEvent(
                    QTest::Click, keyTarget(), Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
    }

    QPoint cellPoint(int column, int row) const
    {
        // Grid row r is view row r - 1, because the header row is drawn by the header view rather
        // than the viewport.
        return QPoint(grid->columnViewportPosition(column) + grid->columnWidth(column) / 2,
            grid->rowViewportPosition(row - 1) + grid->rowHeight(row - 1) / 2);
    }

    void clickCell(int column, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(column, row));
    }

    QPoint headerPoint(int column) const
    {
        // y = 10 falls inside the 21-pixel header.
        return QPoint(grid->columnViewportPosition(column) + grid->columnWidth(column) / 2, 10);
    }

    void clickHeader(int column, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(grid->horizontalHeader()->viewport(), button, Qt::NoModifier, headerPoint(column));
    }

    // Column first, matching the Cell pairs the tests compare against.
    std::pair<int, int> current() const { return { grid->col(), grid->row() }; }

    std::unique_ptr<StringGrid> grid;
    std::vector<std::pair<int, int>> changes;
    // -1 refuses nothing. A test sets it to make the handler deny moves into that row.
    int refusedRow = -1;
};

// Readable failure output for cells.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
