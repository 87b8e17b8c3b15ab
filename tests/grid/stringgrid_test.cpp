/*
 * Drives StringGrid through GridFixture as a user would. It checks the row model, editing,
 * navigation, notifications, sorting, drawing, copying, filtering and edit reporting. Row 0 holds
 * the header texts and is never current; entries start at row 1. Every expectation on changes
 * lists (old row, new row) pairs in the order the onRowChanging handler saw them. Table-driven
 * tests refill the grid per case and use SCOPED_TRACE so a failure names its case. Drawing tests
 * grab the widget into an image and sample pixels from column widths and 21-pixel rows.
 */
#include "contextmenudriver.h"
#include "gridfixture.h"

#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <functional>

namespace {

using Cell = std::pair<int, int>; // column, row
using Change = std::pair<int, int>; // old row, new row
using Changes = std::vector<Change>;

// ---- Creation and the header row

TEST_F(GridFixture, StartsWithTheHeaderAndOneEntryRow)
{
    // A separate default grid shows the state before any fill: the header plus one entry row,
    // current cell (0, 1), ascending on column 0.
    StringGrid fresh;
    EXPECT_EQ(fresh.rowCount(), 2);
    EXPECT_EQ(fresh.columnCount(), 2);
    EXPECT_EQ(fresh.row(), 1);
    EXPECT_EQ(fresh.col(), 0);
    EXPECT_EQ(fresh.sortColumn(), 0);
    EXPECT_TRUE(fresh.sortAscending());
    EXPECT_FALSE(fresh.isEditing());
}

TEST_F(GridFixture, HeaderRowIsARowOfCellsThatIsNeverCurrent)
{
    fill({ { "a", "1" }, { "b", "2" } });
    EXPECT_EQ(grid->cell(0, 0), "Description");
    EXPECT_EQ(grid->cell(1, 0), "Mot de passe");

    // Each step below tries to reach or leave row 0: setRow(0), Up from row 1, a header click, and
    // a wheel step up over row 1. The cell must stay (0, 1) with no notification.
    grid->setRow(0);
    key(Qt::Key_Up);
    clickHeader(1);
    // A positive y delta of one step is the wheel turned up, toward row 0.
    const QPoint up(0, QWheelEvent::DefaultDeltasPerStep);
    QWheelEvent wheel(cellPoint(0, 1), grid->viewport()->mapToGlobal(cellPoint(0, 1)), QPoint(), up,
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);

    EXPECT_EQ(current(), Cell(0, 1));
    EXPECT_EQ(changes, Changes {});
}

TEST_F(GridFixture, RowCountDropsTheLastRowsAndAddsEmptyOnes)
{
    fill({ { "a", "1" }, { "b", "2" }, { "c", "3" } });
    // Shrinking to 3 keeps the header and the first two entries. Growing to 5 appends two rows
    // that are empty in both columns.
    grid->setRowCount(3);
    EXPECT_EQ(column(0), QStringList({ "a", "b" }));
    grid->setRowCount(5);
    EXPECT_EQ(column(0), QStringList({ "a", "b", "", "" }));
    EXPECT_EQ(column(1), QStringList({ "1", "2", "", "" }));
    EXPECT_EQ(grid->cell(0, 0), "Description");
}

// ---- In-place editing

TEST_F(GridFixture, TypingStartsAnEditThatWritesIntoTheCellAtEveryChange)
{
    fill({ { "old", "" } });
    // A printable key on a cell not being edited opens the editor. The character replaces the old
    // text, and the cell follows each keystroke without waiting for Return.
    type("n");
    EXPECT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->cell(0, 1), "n"); // the typed character replaces the text
    type("ew");
    EXPECT_EQ(grid->cell(0, 1), "new"); // an edit still open is in the cell
    key(Qt::Key_Return);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->cell(0, 1), "new");
    EXPECT_EQ(current(), Cell(0, 1));
}

TEST_F(GridFixture, CellsKeepExactlyWhatWasTyped)
{
    // Markup and an entity must come back literally. The é exercises the non-ASCII path of type().
    const QString typed = "<b>x</b> &amp; é";
    type(typed);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->cell(0, 1), typed);
}

TEST_F(GridFixture, BackspaceStartsAnEditThatClearsTheCell)
{
    fill({ { "abc", "" } });
    // Backspace opens the editor with the text cleared. Escape still restores abc, so the text
    // from the start of the edit is kept aside.
    key(Qt::Key_Backspace);
    EXPECT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->cell(0, 1), "");
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->cell(0, 1), "abc");
}

TEST_F(GridFixture, EnterOpensTheEditorOnTheCellText)
{
    fill({ { "abc", "" } });
    // Return on a cell not being edited opens the editor on its existing text. End then moves the
    // cursor so d is appended rather than replacing the text.
    key(Qt::Key_Return);
    ASSERT_TRUE(grid->isEditing());
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(openEditor()->text(), "abc");
    key(Qt::Key_End);
    type("d");
    EXPECT_EQ(grid->cell(0, 1), "abcd");
    key(Qt::Key_Return);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->cell(0, 1), "abcd");
}

TEST_F(GridFixture, EscapePutsBackTheTextTheCellHadWhenTheEditBegan)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
    };
    // Three ways of changing the cell before Escape. The text sits in column 1, so setCol(1) runs
    // before the keys.
    const std::vector<Case> cases {
        { "typed over", { Qt::Key_X, Qt::Key_Y } },
        { "opened by Enter, appended", { Qt::Key_Return, Qt::Key_End, Qt::Key_Z } },
        { "cleared by Backspace", { Qt::Key_Backspace } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({ { "", "before" } });
        grid->setCol(1);
        for (Qt::Key k : c.keys)
            key(k);
        ASSERT_TRUE(grid->isEditing());
        // The cell must differ before Escape; otherwise restoring it would prove nothing.
        EXPECT_NE(grid->cell(1, 1), "before");
        key(Qt::Key_Escape);
        EXPECT_FALSE(grid->isEditing());
        EXPECT_EQ(grid->cell(1, 1), "before");
    }
}

// ---- Tab and Shift+Tab

TEST_F(GridFixture, TabWalksEveryCellAndWrapsToTheFirstEntry)
{
    fill({ { "a", "1" }, { "b", "2" } });
    std::vector<Cell> forward;
    // Four Tabs from (0, 1) over two entries visit every cell once and return to the start.
    // Shift+Tab walks the same ring in reverse. Focus stays on the grid instead of moving on, as a
    // Tab normally would.
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Tab);
        forward.push_back(current());
    }
    EXPECT_EQ(forward, (std::vector<Cell> { { 1, 1 }, { 0, 2 }, { 1, 2 }, { 0, 1 } }));

    std::vector<Cell> backward;
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Tab, Qt::ShiftModifier);
        backward.push_back(current());
    }
    EXPECT_EQ(backward, (std::vector<Cell> { { 1, 2 }, { 0, 2 }, { 1, 1 }, { 0, 1 } }));
    EXPECT_EQ(QApplication::focusWidget(), grid.get());
}

TEST_F(GridFixture, TabFromTheEditorEndsTheEditAndMovesOn)
{
    struct Case {
        const char* name;
        Cell start;
        bool forward;
        Cell expected;
    };
    // Each case types q to open an edit, then presses Tab or Shift+Tab. The edit must end with q
    // saved in the starting cell. The current cell must move, wrapping at either end. Focus must
    // come back from the editor to the grid.
    const std::vector<Case> cases {
        { "next column", { 0, 1 }, true, { 1, 1 } },
        { "last cell to the first entry", { 1, 2 }, true, { 0, 1 } },
        { "first entry to the last cell", { 0, 1 }, false, { 1, 2 } },
        { "previous row", { 0, 2 }, false, { 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({ { "a", "1" }, { "b", "2" } });
        grid->setRow(c.start.second);
        grid->setCol(c.start.first);
        type("q");
        ASSERT_TRUE(grid->isEditing());
        key(Qt::Key_Tab, c.forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_FALSE(grid->isEditing());
        EXPECT_EQ(grid->cell(c.start.first, c.start.second), "q");
        EXPECT_EQ(current(), c.expected);
        EXPECT_EQ(QApplication::focusWidget(), grid.get());
    }
}

// ---- Mouse wheel

TEST_F(GridFixture, WheelStepsMoveOneRowWithinTheEntries)
{
    fill({ { "a", "" }, { "b", "" }, { "c", "" } });
    // Sends one wheel event over row 1 carrying the given number of notches. Negative steps turn
    // the wheel down, toward higher rows.
    const auto wheel = [this](int steps) {
        const QPoint at = cellPoint(1, 1);
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(),
            QPoint(0, steps * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    };
    // Four steps down from row 1 over three entries stop at row 3. The two steps past the end
    // neither move nor notify.
    for (int i = 0; i < 4; ++i)
        wheel(-1);
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(changes, (Changes { { 1, 2 }, { 2, 3 } }));

    changes.clear();
    // One event with two notches moves two rows, each with its own notification. The following
    // step up at row 1 does nothing.
    wheel(2); // two steps in one event
    EXPECT_EQ(grid->row(), 1);
    wheel(1);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(changes, (Changes { { 3, 2 }, { 2, 1 } }));
}

// ---- The row-changing notification

TEST_F(GridFixture, NotifiesBeforeEveryChangeOfTheCurrentRow)
{
    fill({ { "a", "" }, { "b", "" }, { "c", "" } });
    int rowSeenDuringNotification = -1;
    // Replaces the fixture's handler so it can read grid->row() during the notice, showing the
    // notice comes before the move.
    grid->onRowChanging = [&](int oldRow, int newRow, bool&) {
        changes.emplace_back(oldRow, newRow);
        rowSeenDuringNotification = grid->row();
    };

    clickCell(1, 3);
    EXPECT_EQ(rowSeenDuringNotification, 1); // raised before the change
    key(Qt::Key_Up);
    grid->setRow(1);
    key(Qt::Key_Tab); // same row: no notification
    key(Qt::Key_Tab);
    grid->setCol(1);
    clickCell(0, 2);
    grid->setRow(2); // already current

    // Tracing the calls: the click gives 1 to 3, Up gives 3 to 2, setRow(1) gives 2 to 1. The
    // first Tab wraps from column 1 of row 1 to (0, 2), giving 1 to 2. The second Tab, setCol, the
    // click on (0, 2) and setRow(2) all stay on row 2.
    EXPECT_EQ(changes, (Changes { { 1, 3 }, { 3, 2 }, { 2, 1 }, { 1, 2 } }));
    EXPECT_EQ(current(), Cell(0, 2));
}

TEST_F(GridFixture, RefusedRowChangeDoesNotHappen)
{
    fill({ { "a", "" }, { "b", "" }, { "c", "" } });
    // Row 3 is refused from every route. The click asks 1 to 3 and is refused. The first Down
    // passes 1 to 2. The second Down and setRow(3) each ask 2 to 3 and are refused, yet every
    // request is recorded.
    refusedRow = 3;
    clickCell(0, 3);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    grid->setRow(3);
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(changes, (Changes { { 1, 3 }, { 1, 2 }, { 2, 3 }, { 2, 3 } }));
}

TEST_F(GridFixture, RemovingRowsKeepsTheCurrentIndexOrTakesTheNewLastRow)
{
    struct Case {
        const char* name;
        int currentRow;
        int index;
        int count;
        int expectedRow;
        Changes expectedChanges;
        QStringList expectedEntries;
    };
    // currentRow and index are grid rows, so index 1 is the first entry. A current row that
    // survives keeps its index even though another entry now sits there. Only when it falls past
    // the new end does it move to the last row, with a notice. Removing all four entries leaves
    // one empty entry row.
    const std::vector<Case> cases {
        { "the last row, current", 4, 4, 1, 3, { { 4, 3 } }, { "a", "b", "c" } },
        { "a middle row, current", 2, 2, 1, 2, {}, { "a", "c", "d" } },
        { "a row above the current one", 3, 1, 1, 3, {}, { "b", "c", "d" } },
        { "a row below the current one", 1, 3, 1, 1, {}, { "a", "b", "d" } },
        { "the current one goes past the end", 4, 2, 2, 2, { { 4, 2 } }, { "a", "d" } },
        { "every entry leaves an empty one", 3, 1, 4, 1, { { 3, 1 } }, { "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({ { "a", "1" }, { "b", "2" }, { "c", "3" }, { "d", "4" } });
        grid->setRow(c.currentRow);
        // Column 1 is set so the check below shows that removal leaves the column alone.
        grid->setCol(1);
        changes.clear();
        grid->removeRows(c.index, c.count);
        EXPECT_EQ(column(0), c.expectedEntries);
        EXPECT_EQ(grid->row(), c.expectedRow);
        EXPECT_EQ(grid->col(), 1);
        EXPECT_EQ(changes, c.expectedChanges);
        EXPECT_EQ(grid->cell(0, 0), "Description");
    }
}

TEST_F(GridFixture, DroppingTheCurrentRowByRowCountNotifies)
{
    fill({ { "a", "" }, { "b", "" }, { "c", "" } });
    // Shrinking below the current row moves it to the new last row, here 1, with the same kind of
    // notice removeRows gives.
    grid->setRow(3);
    changes.clear();
    grid->setRowCount(2);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(changes, (Changes { { 3, 1 } }));
}

TEST_F(GridFixture, RemovingTheEditedRowEndsTheEdit)
{
    fill({ { "a", "" }, { "b", "" } });
    grid->setRow(2);
    type("x");
    ASSERT_TRUE(grid->isEditing());
    // Removing the row under an open editor must close the editor; the typed x goes away with its
    // row.
    grid->removeRows(2, 1);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(column(0), QStringList({ "a" }));
}

// ---- Sorting by a click on a header cell

TEST_F(GridFixture, HeaderClickWithOneEntryRowDoesNothing)
{
    fill({ { "b", "2" } });
    // With one entry, a header click changes neither the sort column nor its direction.
    clickHeader(0);
    clickHeader(1);
    EXPECT_EQ(grid->sortColumn(), 0);
    EXPECT_TRUE(grid->sortAscending());
    EXPECT_EQ(column(0), QStringList({ "b" }));
}

TEST_F(GridFixture, FirstClickOnTheSortColumnSortsDescendingThenItReverses)
{
    fill({ { "9", "x" }, { "100", "y" }, { "10", "z" }, { "20", "w" } });
    grid->setRow(2);
    grid->setCol(1);
    changes.clear();

    // Column 0 is already the ascending sort column, so this first click turns it descending. The
    // values order as numbers: 100, 20, 10, 9, which text order would not give.
    clickHeader(0);
    EXPECT_FALSE(grid->sortAscending());
    EXPECT_EQ(column(0), QStringList({ "100", "20", "10", "9" }));
    EXPECT_EQ(column(1), QStringList({ "y", "w", "z", "x" })); // whole rows move

    clickHeader(0);
    EXPECT_TRUE(grid->sortAscending());
    EXPECT_EQ(column(0), QStringList({ "9", "10", "20", "100" }));

    EXPECT_EQ(grid->cell(0, 0), "Description");
    EXPECT_EQ(grid->cell(1, 0), "Mot de passe");
    // Row 2 stays current although its entry moved, and sorting raises no row notice.
    EXPECT_EQ(current(), Cell(1, 2)); // the index stays, not the entry
    EXPECT_EQ(changes, Changes {});
}

TEST_F(GridFixture, ClickOnAnotherColumnSortsItAscendingWithTiesByTheNextColumn)
{
    fill({ { "1", "abc" }, { "2", "b" }, { "3", "Abc" }, { "4", "B" } });
    clickHeader(1);
    EXPECT_EQ(grid->sortColumn(), 1);
    EXPECT_TRUE(grid->sortAscending());
    // Capitals precede all lower-case letters, giving Abc, B, abc, b. The second fill ties in
    // column 0, and the ties are broken by column 1 read as numbers, so 9 comes before 10.
    EXPECT_EQ(column(1), QStringList({ "Abc", "B", "abc", "b" })); // by character code
    EXPECT_EQ(column(0), QStringList({ "3", "4", "1", "2" }));

    fill({ { "b", "2" }, { "a", "9" }, { "b", "1" }, { "a", "10" } });
    clickHeader(0);
    EXPECT_EQ(grid->sortColumn(), 0);
    EXPECT_TRUE(grid->sortAscending());
    EXPECT_EQ(column(0), QStringList({ "a", "a", "b", "b" }));
    EXPECT_EQ(column(1), QStringList({ "9", "10", "1", "2" }));
}

TEST_F(GridFixture, OnlyALeftClickOverOneColumnSorts)
{
    fill({ { "a", "" }, { "b", "" } });
    // Right and middle clicks, and a left press on column 0 released over column 1, must all leave
    // order and direction untouched.
    clickHeader(0, Qt::RightButton);
    clickHeader(0, Qt::MiddleButton);
    QWidget* header = grid->horizontalHeader()->viewport();
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, headerPoint(0));
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, headerPoint(1));
    EXPECT_TRUE(grid->sortAscending());
    EXPECT_EQ(column(0), QStringList({ "a", "b" }));
}

TEST_F(GridFixture, SortKeepsAnOpenEdit)
{
    fill({ { "a", "" }, { "b", "" } });
    type("c");
    ASSERT_TRUE(grid->isEditing());
    // The sort ends the edit, keeping the typed c. It then sorts descending, so c comes before b.
    clickHeader(0);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(column(0), QStringList({ "c", "b" }));
}

// ---- Drawing

class GridPicture {
public:
    // Grabs the whole grid once. Every query reads that still image, so the grid must be set up
    // before construction.
    explicit GridPicture(StringGrid& grid)
        : m_grid(grid)
        , m_image(grid.grab().toImage())
    {
    }

    // Offsets by the viewport's place in the grab, then reads x pixels in and m_y pixels down a
    // row. row - 1 converts a grid row to a view row, as cellPoint does.
    QColor entry(int x, int row) const
    {
        const QPoint origin = m_grid.viewport()->geometry().topLeft();
        return m_image.pixelColor(origin + QPoint(x, m_grid.rowViewportPosition(row - 1)) + QPoint(0, m_y));
    }

    // Coordinates are relative to the header's place inside the grab.
    QColor header(int x, int y) const
    {
        return m_image.pixelColor(m_grid.horizontalHeader()->geometry().topLeft() + QPoint(x, y));
    }

    // Pixel y within a row for entry().
    GridPicture& atY(int y)
    {
        m_y = y;
        return *this;
    }

private:
    StringGrid& m_grid;
    QImage m_image;
    // 3 falls inside a row's fill, clear of the line drawn at its bottom.
    int m_y = 3;
};

// Expected grid-line colour; kBand is the tint of rows 1 and 3.
const QColor kSilver(192, 192, 192);
const QColor kBand(240, 251, 255);

TEST_F(GridFixture, EntryRowsAreBandedAndRuled)
{
    fill({ { "", "" }, { "", "" }, { "", "" }, { "", "" } });
    grid->setRow(4);
    grid->setCol(1); // the current cell is drawn highlighted: sample column 0
    const QColor window = grid->palette().color(QPalette::Base);
    GridPicture picture(*grid);

    // Rows 1 and 3 carry the tint; rows 2 and 4 take the palette's base colour.
    EXPECT_EQ(picture.entry(100, 1), kBand);
    EXPECT_EQ(picture.entry(100, 2), window);
    EXPECT_EQ(picture.entry(100, 3), kBand);
    EXPECT_EQ(picture.entry(100, 4), window);
    EXPECT_EQ(picture.entry(261, 1), kBand); // column 1 starts after 261 pixels
    // Pixel 260 is the vertical line at the right edge of column 0; 261 already belongs to column
    // 1.
    EXPECT_EQ(picture.entry(260, 1), kSilver);
    picture.atY(20);
    EXPECT_EQ(picture.entry(100, 1), kSilver); // each row 21 pixels, its last a line
    EXPECT_EQ(picture.entry(100, 2), kSilver);
    picture.atY(19);
    // y 19 is the last pixel of fill, just above the line at y 20.
    EXPECT_EQ(picture.entry(100, 2), window);

    // Each entry row and the header is 21 pixels tall, which the offsets above assume.
    for (int r = 0; r < grid->rowCount() - 1; ++r)
        EXPECT_EQ(grid->rowHeight(r), 21);
    EXPECT_EQ(grid->horizontalHeader()->height(), 21);
}

TEST_F(GridFixture, HeaderIsDrawnOnButtonFaceAndRuled)
{
    const QColor buttonFace = grid->palette().color(QPalette::Button);
    GridPicture picture(*grid);
    EXPECT_EQ(picture.header(200, 3), buttonFace);
    // y 20 is the header's bottom line and x 260 its column line. The other samples show the
    // button face.
    EXPECT_EQ(picture.header(200, 20), kSilver);
    EXPECT_EQ(picture.header(260, 10), kSilver);
    EXPECT_EQ(picture.header(300, 3), buttonFace);
}

TEST_F(GridFixture, CellColoursAndFontsComeFromTheCallback)
{
    fill({ { "", "" }, { "", "" } });
    std::vector<Cell> headerCalls;
    bool headerFontSeen = false;
    // The callback gets (row, column), the reverse of setCell's order, and may change the brush
    // and font. It is also called for header cells, which arrive with an 11-pixel font.
    grid->onGetCellColor = [&](int row, int column, QBrush& brush, QFont& font) {
        if (row == 0) {
            headerCalls.emplace_back(column, row);
            headerFontSeen = headerFontSeen || font.pixelSize() == 11;
            font.setBold(true);
        }
        if (row == 2 && column == 0)
            brush = QColor(Qt::red);
    };
    grid->setCol(1);
    GridPicture picture(*grid);
    EXPECT_EQ(picture.entry(100, 2), QColor(Qt::red));
    EXPECT_EQ(picture.entry(100, 1), kBand);
    // One call per header cell during the grab, in column order.
    EXPECT_EQ(headerCalls, (std::vector<Cell> { { 0, 0 }, { 1, 0 } }));
    EXPECT_TRUE(headerFontSeen);
}

TEST_F(GridFixture, LastColumnFillsTheClientWidth)
{
    // At the fixture's size, column 0 keeps 261 pixels and the last column takes the rest of the
    // viewport less one: 429 - 261 - 1 = 167.
    EXPECT_EQ(grid->columnWidth(0), 261);
    EXPECT_EQ(grid->viewport()->width(), 429);
    EXPECT_EQ(grid->columnWidth(1), 167);

    // The item view lays out rows and scroll bars from the event loop.
    QScrollBar* scrollBar = grid->verticalScrollBar();
    grid->setRowCount(40);
    // Forty rows bring in a vertical scroll bar. After waiting for it, the last column must shrink
    // to still fill the narrower viewport, and return to 167 once the bar goes.
    ASSERT_TRUE(QTest::qWaitFor([scrollBar] { return scrollBar->isVisible(); }));
    EXPECT_LT(grid->viewport()->width(), 429);
    EXPECT_EQ(grid->columnWidth(1), grid->viewport()->width() - 261 - 1);

    grid->setRowCount(2);
    ASSERT_TRUE(QTest::qWaitFor([scrollBar] { return !scrollBar->isVisible(); }));
    EXPECT_EQ(grid->columnWidth(1), 167);
    EXPECT_EQ(grid->columnWidth(0), 261);
}

// Which way the sort indicator in a header cell points: +1 up, -1 down, 0
// when there is none. The triangle's widest row is its base.
int indicatorDirection(StringGrid& grid, int column)
{
    // Scans the header grab in the nine pixels left of the column's right edge. For each row it
    // counts the pixels that are exactly mid-grey or white.
    const QImage image = grid.horizontalHeader()->grab().toImage();
    const int right = grid.columnViewportPosition(column) + grid.columnWidth(column) - 1;
    const QColor grey(128, 128, 128);
    const QColor white(255, 255, 255);
    bool greySeen = false, whiteSeen = false;
    int top = -1, bottom = -1, widest = -1, widestCount = 0;
    for (int y = 0; y < image.height() - 1; ++y) {
        int count = 0;
        for (int x = right - 9; x < right; ++x) {
            const QColor c = image.pixelColor(x, y);
            greySeen = greySeen || c == grey;
            whiteSeen = whiteSeen || c == white;
            count += c == grey || c == white;
        }
        if (count == 0)
            continue;
        top = top < 0 ? y : top;
        bottom = y;
        if (count > widestCount) {
            widestCount = count;
            widest = y;
        }
    }
    // An indicator must use both colours and span 8 rows (bottom - top = 7). Anything else reads
    // as no indicator.
    if (!greySeen || !whiteSeen || bottom - top != 7)
        return 0;
    // The widest row is the base: at the bottom the tip points up, at the top it points down. A
    // widest row in the middle gives 0.
    return widest == bottom ? 1 : (widest == top ? -1 : 0);
}

TEST_F(GridFixture, SortIndicatorPointsTheWayOfTheSort)
{
    fill({ { "a", "2" }, { "b", "1" } });
    // Before any click, column 0 already shows the ascending mark. Clicking it turns the mark
    // down. Clicking column 1 moves the mark there, pointing up.
    EXPECT_EQ(indicatorDirection(*grid, 0), 1); // shown before any sort
    EXPECT_EQ(indicatorDirection(*grid, 1), 0);
    clickHeader(0);
    EXPECT_EQ(indicatorDirection(*grid, 0), -1);
    clickHeader(1);
    EXPECT_EQ(indicatorDirection(*grid, 0), 0);
    EXPECT_EQ(indicatorDirection(*grid, 1), 1);
}

// ---- What the editor accepts

TEST_F(GridFixture, EditorRefusesCharactersTheFilterRejects)
{
    // Accepts characters up to U+00FF except x. Each rejection is reported with the cell and the
    // refused text.
    grid->setEditorCharFilter([](QChar c) { return c != u'x' && c.unicode() <= 0xFF; });
    fill({ { "keep", "" } });
    QStringList refused;
    grid->onEditorRefused = [&](int column, int row, const QString& text) {
        refused << QString("%1,%2:%3").arg(column).arg(row).arg(text);
    };

    // A refused first key opens no editor and leaves the cell as it was, yet the report still
    // names (0, 1).
    type("x"); // a refused character doesn't open the editor
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->cell(0, 1), "keep");
    EXPECT_EQ(refused, QStringList({ "0,1:x" }));
    refused.clear();

    // In axbé only x is dropped; é passes because it is below U+0100.
    type("axbé");
    EXPECT_EQ(grid->cell(0, 1), "abé");

    EXPECT_EQ(refused, QStringList({ "0,1:x" }));

    // A paste goes in without its refused characters, the cursor after it.
    refused.clear();
    // The clipboard holds o, U+03A9, k, x, U+03A9. Pasting before é inserts ok and reports the
    // three refused characters as one text. The next typed character then lands right after the
    // paste.
    QApplication::clipboard()->setText(QString("o") + QChar(0x3A9) + "kx" + QChar(0x3A9));
    key(Qt::Key_Left);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->cell(0, 1), "aboké");
    EXPECT_EQ(refused, QStringList({ QString("0,1:") + QChar(0x3A9) + "x" + QChar(0x3A9) }));
    type("!");
    EXPECT_EQ(grid->cell(0, 1), "abok!é");
    refused.clear();
    QApplication::clipboard()->setText("ok");
    key(Qt::Key_End);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->cell(0, 1), "abok!éok");
    // A paste with nothing refused sends no report.
    EXPECT_TRUE(refused.isEmpty());
    key(Qt::Key_Return);

    // A cell that already holds a refused character stays editable, and
    // still refuses more of them.
    grid->setCell(0, 1, "x1");
    key(Qt::Key_Return);
    key(Qt::Key_End);
    type("x2x");
    EXPECT_EQ(grid->cell(0, 1), "x12");
    refused.clear();
    QApplication::clipboard()->setText("3x4");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->cell(0, 1), "x1234");
    EXPECT_EQ(refused, QStringList({ "0,1:x" }));
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    // The two Backspaces leave x12. setCell then replaces the cell under the open editor. The
    // result xyz shows the editor took up the new text before z was appended.
    grid->setCell(0, 1, "xy"); // the program changes the cell being edited
    key(Qt::Key_End);
    type("xz");
    key(Qt::Key_Return);
    EXPECT_EQ(grid->cell(0, 1), "xyz");
}

TEST_F(GridFixture, EditorStopsAtItsMaximumLength)
{
    // Typing stops at five characters. A longer program-set text opened in the editor stays whole,
    // and the 9 appended past the limit is dropped.
    grid->setEditorMaxLength(5);
    type("abcdefg");
    EXPECT_EQ(grid->cell(0, 1), "abcde");
    key(Qt::Key_Return);

    // A longer text put in by the program isn't cut by opening the editor.
    grid->setCell(0, 1, "12345678");
    key(Qt::Key_Return);
    key(Qt::Key_End);
    type("9");
    key(Qt::Key_Return);
    EXPECT_EQ(grid->cell(0, 1), "12345678");
}

// ---- Typing into a new row

TEST_F(GridFixture, EditCurrentCellOpensTheEditorForTyping)
{
    fill({ { "a", "1" }, { "", "" } });
    grid->setRow(2);
    // Row 2 is an empty entry. editCurrentCell opens the editor with no keystroke, and after Tab
    // typing fills column 1 of the same row.
    grid->editCurrentCell();
    ASSERT_TRUE(grid->isEditing());
    type("neuf");
    key(Qt::Key_Tab);
    type("mdp");
    key(Qt::Key_Return);
    EXPECT_EQ(column(0), QStringList({ "a", "neuf" }));
    EXPECT_EQ(column(1), QStringList({ "1", "mdp" }));
}

// ---- Copying

// A grid whose copies are recorded, with an extra item that copies the
// second column of the row.
class CopyFixture : public GridFixture {
protected:
    // Adds a menu item that copies column 1 of the clicked row. Copy requests are recorded instead
    // of touching the clipboard. Two entries are filled.
    void SetUp() override
    {
        GridFixture::SetUp();
        grid->addCopyMenuItem("Copier le second", 1);
        grid->onCopyRequested = [this](int column, int row) { copies.emplace_back(column, row); };
        fill({ { "a", "1" }, { "b", "2" } });
    }

    std::vector<Cell> copies;
};

TEST_F(CopyFixture, EntryCellMenuCopiesThatCellOrTheAddedColumn)
{
    struct {
        Cell clicked;
        const char* choose;
        Cell copied;
    } cases[] = {
        { { 0, 2 }, "Copier", { 0, 2 } },
        { { 1, 1 }, "Copier", { 1, 1 } },
        { { 0, 2 }, "Copier le second", { 1, 2 } },
        { { 1, 1 }, "Copier le second", { 1, 1 } },
    };
    // Each case right-clicks a cell and picks an item. Copier copies the clicked cell. The added
    // item copies column 1 of the clicked row, whichever column was clicked.
    for (const auto& c : cases) {
        copies.clear();
        const QStringList offered
            = openContextMenu(grid->viewport(), cellPoint(c.clicked.first, c.clicked.second), c.choose);
        EXPECT_EQ(offered, QStringList({ "Copier", "Copier le second" }));
        EXPECT_EQ(copies, std::vector<Cell> { c.copied }) << c.choose;
    }
    EXPECT_EQ(current(), Cell(0, 1)) << "a menu does not move the current cell";
}

TEST_F(CopyFixture, MenuKeyOffersTheCurrentCell)
{
    grid->setRow(2);
    grid->setCol(1);
    // A keyboard menu event at (0, 0) copies the current cell, whatever the position.
    openContextMenu(grid.get(), QPoint(), "Copier", QContextMenuEvent::Keyboard);
    EXPECT_EQ(copies, std::vector<Cell> { Cell(1, 2) });
}

TEST_F(CopyFixture, HeaderAndEmptySpaceOfferNothing)
{
    EXPECT_TRUE(openContextMenu(grid->horizontalHeader()->viewport(), headerPoint(0)).isEmpty());
    // Five pixels above the viewport's bottom lies below the two entry rows, so no cell is under
    // the click.
    const QPoint belowTheRows(10, grid->viewport()->height() - 5);
    EXPECT_TRUE(openContextMenu(grid->viewport(), belowTheRows).isEmpty());
    EXPECT_TRUE(copies.empty());
}

TEST_F(CopyFixture, CtrlCCopiesTheCurrentCellOnlyWhenNoEditorIsOpen)
{
    // Without an editor, Ctrl+C raises a copy request for the current cell.
    clickCell(1, 2);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, std::vector<Cell> { Cell(1, 2) });

    // Inside the editor Ctrl+C is the editor's own copy of its selection.
    copies.clear();
    key(Qt::Key_Return);
    ASSERT_TRUE(grid->isEditing());
    // In the editor the line edit handles Ctrl+C itself: no request is raised and the cell stays
    // 2.
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(copies.empty());
    EXPECT_EQ(grid->cell(1, 2), "2") << "Ctrl+C typed into the cell";
}

// A copy the cell editor reported.
struct EditorCopy {
    int column;
    int row;
    QString text;
    QClipboard::Mode mode;
    // The defaulted == lets a whole vector of reports be compared in one expectation.
    bool operator==(const EditorCopy&) const = default;
};

// Lets gtest print a report, with its mode as a number.
void PrintTo(const EditorCopy& c, std::ostream* out)
{
    *out << "(" << c.column << ", " << c.row << ", \"" << c.text.toStdString() << "\", mode " << int(c.mode)
         << ")";
}

// What the cell editor copies is reported with its cell, after the editor
// put it on the clipboard and before anything else runs: the handler's own
// use of the clipboard is what stays there.
class EditorCopyFixture : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        fill({ { "alpha", "premier-secret" }, { "beta", "second-secret" } });
        grid->onEditorCopied = [this](int column, int row, const QString& text, QClipboard::Mode mode) {
            copied.push_back({ column, row, text, mode });
            // Overwrites the clipboard in the same mode. Finding remplacé there afterwards proves
            // the handler ran after the editor's own write.
            QApplication::clipboard()->setText(QStringLiteral("remplacé"), mode);
        };
    }

    // Opens the editor on a cell and selects its last `length` characters.
    QLineEdit* editSelectingEnd(int column, int row, int length)
    {
        grid->setRow(row);
        grid->setCol(column);
        key(Qt::Key_Return);
        QLineEdit* editor = openEditor();
        if (editor)
            editor->setSelection(int(editor->text().size()), -length);
        return editor;
    }

    std::vector<EditorCopy> copied;
};

TEST_F(EditorCopyFixture, EveryWayOfCopyingIsReportedWithItsCell)
{
    struct {
        const char* name;
        std::function<void(QLineEdit*)> copy;
        QString leftInCell;
    } cases[] = {
        { "Ctrl+C", [this](QLineEdit*) { key(Qt::Key_C, Qt::ControlModifier); }, "second-secret" },
        { "Ctrl+X", [this](QLineEdit*) { key(Qt::Key_X, Qt::ControlModifier); }, "second-" },
        { "Ctrl+Insert", [this](QLineEdit*) { key(Qt::Key_Insert, Qt::ControlModifier); }, "second-secret" },
        { "Shift+Delete", [this](QLineEdit*) { key(Qt::Key_Delete, Qt::ShiftModifier); }, "second-" },
        { "menu, copy",
            [](QLineEdit* editor) {
                // Names the item through QLineEdit::tr so it matches the editor's own translated
                // menu.
                openContextMenu(editor, editor->rect().center(), QLineEdit::tr("&Copy"));
            },
            "second-secret" },
        { "menu, cut",
            [](QLineEdit* editor) {
                openContextMenu(editor, editor->rect().center(), QLineEdit::tr("Cu&t"));
            },
            "second-" },
    };
    // Each case selects secret in cell (1, 2) and copies it a different way. The cut variants also
    // remove it from the cell. Every case must report (1, 2, secret, Clipboard) exactly once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill({ { "alpha", "premier-secret" }, { "beta", "second-secret" } });
        copied.clear();
        QLineEdit* editor = editSelectingEnd(1, 2, 6);
        ASSERT_NE(editor, nullptr);
        c.copy(editor);
        EXPECT_EQ(copied, (std::vector<EditorCopy> { { 1, 2, "secret", QClipboard::Clipboard } }));
        EXPECT_EQ(QApplication::clipboard()->text(), "remplacé") << "the handler did not have the last word";
        EXPECT_EQ(grid->cell(1, 2), c.leftInCell);
        key(Qt::Key_Escape);
    }
}

TEST_F(EditorCopyFixture, OnlyTheEditorsOwnCopiesAreReported)
{
    // Selects pha in alpha. Another program placing that same text on the clipboard, the paste
    // replacing the selection with it, the typed z, and Ctrl+C with nothing selected must raise no
    // report.
    QLineEdit* editor = editSelectingEnd(0, 1, 3);
    ASSERT_NE(editor, nullptr);
    // Another program's copy of the very text selected, and a paste.
    QApplication::clipboard()->setText(QStringLiteral("pha"));
    key(Qt::Key_V, Qt::ControlModifier);
    type("z");
    // Nothing selected: nothing copied.
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(grid->cell(0, 1), "alphaz");
}

TEST_F(GridFixture, WithoutAHandlerTheEditorCopiesAsALineEdit)
{
    // With no onEditorCopied handler, select-all then Ctrl+C leaves the whole text on the
    // clipboard, é included.
    fill({ { "Banque été", "1" } });
    key(Qt::Key_Return);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Banque été");
}

TEST_F(GridFixture, WithoutACopyHandlerTheCellTextGoesToTheClipboard)
{
    fill({ { "Banque été", "1" } });
    // Clearing first means any text found afterwards came from this Ctrl+C, with no
    // onCopyRequested set.
    QApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Banque été");
}

} // namespace

// ---- Showing only some rows

namespace {

// Rows whose description starts with "b" show.
bool startsWithB(const StringGrid& grid, int row)
{
    // An empty description has no first character, so its row is not shown.
    return grid.cell(0, row).startsWith(u'b');
}

} // namespace

TEST_F(GridFixture, FilterHidesRowsButKeepsThemAndMovesTheCurrentRowToAShownOne)
{
    fill({ { "a1", "1" }, { "b1", "2" }, { "a2", "3" }, { "b2", "4" } });
    // The filter is given a grid row and reads that row's description.
    grid->setRowFilter([this](int row) { return startsWithB(*grid, row); });

    // Hidden rows stay in the table: the count and column() still include them.
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(column(0), QStringList({ "a1", "b1", "a2", "b2" }));
    std::vector<bool> shown;
    for (int r = 0; r <= 5; ++r)
        shown.push_back(grid->isRowShown(r));
    // Reads false for header row 0 and for row 5, past the last row, as well as for the a rows.
    EXPECT_EQ(shown, (std::vector<bool> { false, false, true, false, true, false }));
    EXPECT_EQ(grid->firstShownRow(), 2);
    // Row 1 is hidden, so the current row moves to the first shown row, 2, with a notice.
    EXPECT_EQ(current(), Cell(0, 2));
    EXPECT_EQ(changes, (Changes { { 1, 2 } }));
    EXPECT_EQ(grid->horizontalHeader()->isVisible(), true);

    // Down, Tab and the wheel step over the hidden rows.
    key(Qt::Key_Down);
    // Down from row 2 skips hidden row 3. The two Tabs from (0, 4) pass (1, 4) and wrap to (0, 2).
    EXPECT_EQ(current(), Cell(0, 4));
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(current(), Cell(0, 2)) << "Tab from the last cell shown wraps to the first shown";
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(current(), Cell(1, 4));
    QWheelEvent up(QPointF(10, 10), grid->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
        QPoint(0, QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &up);
    // One wheel step up from (1, 4) passes over row 3 to row 2 and keeps column 1.
    EXPECT_EQ(current(), Cell(1, 2));

    // An edit goes into the row shown, and clearing the filter shows all.
    type("x");
    key(Qt::Key_Return);
    grid->setRowFilter({});
    // An empty filter shows every row again. The x landed in column 1 of row 2, the row that was
    // current.
    EXPECT_EQ(column(1), QStringList({ "1", "x", "3", "4" }));
    for (int r = 1; r <= 4; ++r)
        EXPECT_TRUE(grid->isRowShown(r)) << "row " << r;
}

TEST_F(GridFixture, FilterHoldsAfterSortAndRemoval)
{
    fill({ { "b2", "1" }, { "a1", "2" }, { "b1", "3" }, { "a2", "4" } });
    grid->setRowFilter([this](int row) { return startsWithB(*grid, row); });
    clickHeader(0); // descending
    clickHeader(0); // ascending: a1, a2, b1, b2
    // The two clicks end ascending. The filter applies to the rows' new contents, so the b rows
    // are now 3 and 4.
    EXPECT_EQ(column(0), QStringList({ "a1", "a2", "b1", "b2" }));
    EXPECT_FALSE(grid->isRowShown(1));
    EXPECT_FALSE(grid->isRowShown(2));
    EXPECT_TRUE(grid->isRowShown(3));
    EXPECT_TRUE(grid->isRowShown(4));
    EXPECT_TRUE(grid->isRowShown(grid->row()));

    grid->setRow(3);
    grid->removeRows(3, 1);
    EXPECT_EQ(column(0), QStringList({ "a1", "a2", "b2" }));
    // Removing shown row 3 brings b2 up into row 3, so the index holds. Removing that too leaves
    // nothing shown, which firstShownRow reports as 0.
    EXPECT_EQ(current().second, 3) << "the current row is the next one shown";
    grid->removeRows(3, 1);
    EXPECT_EQ(grid->firstShownRow(), 0);
}

TEST_F(GridFixture, WithNoRowShownKeysEditAndCopyNothing)
{
    fill({ { "a1", "1" }, { "a2", "2" } });
    QString copied = "none";
    grid->onCopyRequested = [&](int column, int row) { copied = grid->cell(column, row); };
    // With every row hidden, typing, Return, Ctrl+C and editCurrentCell must open no editor,
    // request no copy and change no cell.
    grid->setRowFilter([](int) { return false; });
    type("z");
    key(Qt::Key_Return);
    key(Qt::Key_C, Qt::ControlModifier);
    grid->editCurrentCell();
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(copied, "none");
    EXPECT_EQ(column(0), QStringList({ "a1", "a2" }));
    EXPECT_EQ(column(1), QStringList({ "1", "2" }));
}

// What the grid tells its owner as a change of the table to save: an edit
// that ends changed, however it ends; a paste at once; a sort. Never an
// edit that ends as it began, Escape, nor the program's own changes.
TEST_F(GridFixture, EditsThatEndChangedAreTold)
{
    // Each case starts on (1, 1), which holds 1, with a fresh counter in onEdited. A sort is
    // counted twice: once for the edit it ends and once for the new row order.
    struct {
        const char* name;
        std::function<void()> act;
        int told;
        QString cell; // (1, 1) afterwards
    } cases[] = {
        { "Enter", [this] { type("x"), key(Qt::Key_Return); }, 1, "x" },
        { "Tab", [this] { type("x"), key(Qt::Key_Tab); }, 1, "x" },
        { "Shift+Tab", [this] { type("x"), key(Qt::Key_Tab, Qt::ShiftModifier); }, 1, "x" },
        { "a click on another cell", [this] { type("x"), clickCell(0, 2); }, 1, "x" },
        { "the arrow to another row", [this] { type("x"), key(Qt::Key_Down); }, 1, "x" },
        { "the focus going elsewhere",
            [this] {
                type("x");
                // A separate top-level line edit takes the focus and so ends the edit.
                // processEvents delivers the focus change before the checks.
                QLineEdit other;
                other.show();
                other.activateWindow();
                other.setFocus();
                QApplication::processEvents();
            },
            1, "x" },
        { "endEdit", [this] { type("x"), grid->endEdit(); }, 1, "x" },
        // Descending: "b" stays first.
        { "a sort", [this] { type("x"), clickHeader(0); }, 2, "x" },
        { "Escape", [this] { type("x"), key(Qt::Key_Escape); }, 0, "1" },
        { "ending as it began",
            [this] {
                key(Qt::Key_Return);
                // Return opens the editor on 1, and typing 1 replaces it with the same text, so
                // the edit ends as it began.
                type("1");
                key(Qt::Key_Return);
            },
            0, "1" },
        { "the paste keys, then Enter",
            [this] {
                QApplication::clipboard()->setText("p");
                key(Qt::Key_Return);
                key(Qt::Key_V, Qt::ControlModifier);
                // Ctrl+V inside the editor keeps it open, and the paste plus the following Enter
                // are told once in all.
                EXPECT_TRUE(grid->isEditing());
                key(Qt::Key_Return);
            },
            1, "p" },
        { "the editor's menu, paste",
            [this] {
                QApplication::clipboard()->setText("p");
                key(Qt::Key_Return);
                QLineEdit* editor = openEditor();
                ASSERT_NE(editor, nullptr);
                // Chosen while the menu is open, as a click on it does.
                QTimer::singleShot(0, [] {
                    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                        for (QAction* action : menu->actions()) {
                            if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))
                                action->trigger();
                        }
                        menu->close();
                    }
                });
                QContextMenuEvent menu(QContextMenuEvent::Mouse, editor->rect().center(),
                    editor->mapToGlobal(editor->rect().center()));
                QApplication::sendEvent(editor, &menu);
                // The offscreen platform gives the focus back to no one, which
                // ends the edit; a desktop's leaves it open.
                grid->endEdit();
            },
            1, "p" },
        { "a paste that changes nothing",
            [this] {
                QApplication::clipboard()->setText("1");
                key(Qt::Key_Return);
                key(Qt::Key_V, Qt::ControlModifier);
                // The cell ends as 1, as it began, so nothing is told.
                key(Qt::Key_Return);
            },
            0, "1" },
        { "the program's own cells", [this] { grid->setCell(1, 1, "y"), grid->removeRows(2, 1); }, 0, "y" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus case leaves another widget focused, so each case first gives the focus back to
        // the grid.
        grid->activateWindow();
        grid->setFocus();
        fill({ { "b", "1" }, { "a", "2" } });
        grid->setRow(1);
        grid->setCol(1);
        int told = 0;
        grid->onEdited = [&told] { ++told; };
        c.act();
        // Dropping the handler before the checks keeps the next case's setup from counting.
        grid->onEdited = nullptr;
        EXPECT_FALSE(grid->isEditing());
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(grid->cell(1, 1), c.cell);
    }
}
