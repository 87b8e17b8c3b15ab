/*
 * StringGrid is a QTableView over a StringGridModel, with grid rows counted from 1 for entries and
 * row 0 as the heading drawn by GridHeader; grid row r is view row r - 1. The current cell is held
 * by a GridSelectionModel, which sends each non-silent move through allowRowChange so
 * onRowChanging can veto it. Editing runs through CellDelegate and CellEditor, and closeEditor
 * reports the edit's end once through onEdited. A row filter hides entry rows, and tabbing, the
 * wheel and the removal of rows step over the hidden ones. Clicks on the heading sort the entry
 * rows by that column.
 */
#include "grid/stringgrid.h"

#include "grid/celldelegate.h"
#include "grid/celleditor.h"
#include "grid/gridheader.h"
#include "grid/gridselectionmodel.h"
#include "grid/stringgridmodel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The entry rows and the heading share this height.
constexpr int kRowHeight = 21;
constexpr int kFirstColumnWidth = 261;
constexpr int kDefaultColumnWidth = 64;
// Odd entry rows get this band colour, and even rows get the palette's base colour.
const QColor kBandColor(240, 251, 255);

// A pixel size fixes the text height in pixels rather than points.
QFont pixelFont(const QString& family)
{
    QFont font(family);
    font.setPixelSize(11);
    return font;
}

} // namespace

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new StringGridModel(this))
    , m_delegate(new CellDelegate(this))
    , m_header(new GridHeader(this))
    , m_headerFont(pixelFont(QStringLiteral("MS Sans Serif")))
{
    // Replaces the selection model that setModel created. The old one is deleted by hand, since
    // QAbstractItemView does not delete a selection model it replaces.
    setHorizontalHeader(m_header);
    setModel(m_model);
    QItemSelectionModel* initial = selectionModel();
    m_selection = new GridSelectionModel(m_model, this);
    setSelectionModel(m_selection);
    delete initial;
    m_selection->setGuard(
        [this](const QModelIndex& from, const QModelIndex& to) { return allowRowChange(from, to); });
    setItemDelegate(m_delegate);
    connect(m_header, &GridHeader::cellClicked, this, &StringGrid::headerCellClicked);

    setFont(pixelFont(QStringLiteral("Tahoma")));
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // Nothing is ever selected: only the current cell counts.
    setSelectionMode(NoSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(DoubleClicked | AnyKeyPressed);
    setTabKeyNavigation(true);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setDragDropMode(NoDragDrop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerItem);
    setAttribute(Qt::WA_MacShowFocusRect, false);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setFixedHeight(kRowHeight);
    m_header->setDefaultSectionSize(kDefaultColumnWidth);

    // Two rows means the heading plus one empty entry row, the least the grid keeps.
    m_model->setGridRowCount(2);
    setColumnWidth(0, kFirstColumnWidth);
    stretchLastColumn();
    // The move is silent, so neither the guard nor onRowChanging runs during construction.
    m_selection->setCurrentSilently(m_model->index(0, 0));
}

StringGrid::~StringGrid() = default;

int StringGrid::rowCount() const
{
    return m_model->gridRowCount();
}

void StringGrid::setRowCount(int rows)
{
    rows = qMax(rows, 2);
    // Shrinking goes through removeRows, so the open edit ends and the current row is moved off
    // the removed rows.
    if (rows < rowCount())
        removeRows(rows, rowCount() - rows);
    else
        m_model->setGridRowCount(rows);
}

int StringGrid::columnCount() const
{
    return m_model->gridColumnCount();
}

void StringGrid::setColumnCount(int columns)
{
    columns = qMax(columns, 1);
    if (columns == columnCount())
        return;
    finishEditing();
    // The current column is clamped into the new column count. The row is unchanged, so the move
    // below is silent.
    const int column = qMin(col(), columns - 1);
    const int currentRow = row();
    m_model->setGridColumnCount(columns);
    m_sortColumn = qMin(m_sortColumn, columns - 1);
    m_selection->setCurrentSilently(m_model->index(currentRow - 1, column));
    stretchLastColumn();
}

QString StringGrid::cell(int column, int row) const
{
    return m_model->cell(column, row);
}

void StringGrid::setCell(int column, int row, const QString& text)
{
    m_model->setCell(column, row, text);
}

int StringGrid::row() const
{
    const QModelIndex current = m_selection->currentIndex();
    // With no current index, this falls back to entry row 1; col falls back to column 0.
    return current.isValid() ? current.row() + 1 : 1;
}

int StringGrid::col() const
{
    const QModelIndex current = m_selection->currentIndex();
    return current.isValid() ? current.column() : 0;
}

void StringGrid::setRow(int row)
{
    // Row 0, the heading, can never become current through setRow.
    if (row >= 1 && row < rowCount())
        moveTo(col(), row);
}

void StringGrid::setCol(int column)
{
    if (column >= 0 && column < columnCount())
        moveTo(column, row());
}

void StringGrid::removeRows(int index, int count)
{
    // The clamps protect the heading and the rows past the end. For example, with rowCount 5,
    // index 3 and count 10, count becomes 2.
    index = qMax(index, 1);
    count = qMin(count, rowCount() - index);
    if (count <= 0)
        return;
    finishEditing();
    const int oldRow = row();
    const int column = col();
    // The grid keeps one entry row at least: removing them all leaves an
    // empty one, as at creation.
    const int rowsLeft = qMax(rowCount() - count, 2);
    // Example: with rowCount 5, current row 4, and 3 rows removed from index 2, rowsLeft is max(2,
    // 2) = 2, so newRow = min(4, 1) = 1.
    const int newRow = qMin(oldRow, rowsLeft - 1);
    if (newRow != oldRow)
        notifyRowChange(oldRow, newRow); // the old row is gone: no veto
    m_model->removeGridRows(index, count);
    // When every entry row was removed, this puts back one empty row.
    m_model->setGridRowCount(rowsLeft);
    m_selection->setCurrentSilently(m_model->index(newRow - 1, column));
    // Rows shifted up, so the filter is asked again with their new numbers.
    applyRowFilter();
}

void StringGrid::setRowFilter(std::function<bool(int row)> shown)
{
    m_rowFilter = std::move(shown);
    applyRowFilter();
}

void StringGrid::applyRowFilter()
{
    // The filter gets grid row numbers, and the view hides row - 1.
    for (int row = 1; row < rowCount(); ++row)
        setRowHidden(row - 1, m_rowFilter && !m_rowFilter(row));
    const int current = row();
    if (isRowShown(current))
        return;
    finishEditing();
    // Looks below first, then above. When no row is shown, the current cell stays on a hidden row,
    // and keyPressEvent ignores most keys until a row is shown again.
    int target = nextShownRow(current, 1);
    if (target == 0)
        target = nextShownRow(current, -1);
    if (target != 0)
        moveTo(col(), target);
}

void StringGrid::setColumnMask(int column, const QString& mask)
{
    if (column < 0)
        return;
    // Masks apply only to display. Columns without a mask hold an empty string and show their real
    // text.
    if (std::size_t(column) >= m_columnMasks.size())
        m_columnMasks.resize(std::size_t(column) + 1);
    m_columnMasks[std::size_t(column)] = mask;
    viewport()->update();
}

QString StringGrid::shownText(int column, int row) const
{
    // The heading is never masked, and cell and requestCopy still use the real text.
    if (row > 0 && column >= 0 && std::size_t(column) < m_columnMasks.size()
        && !m_columnMasks[std::size_t(column)].isEmpty())
        return m_columnMasks[std::size_t(column)];
    return cell(column, row);
}

bool StringGrid::isRowShown(int row) const
{
    return row >= 1 && row < rowCount() && !isRowHidden(row - 1);
}

int StringGrid::firstShownRow() const
{
    // Starting from 0 makes row 1 the first candidate.
    return nextShownRow(0, 1);
}

// The next shown entry row from row in the direction of step (1 or -1),
// row itself excluded; 0 when there is none.
int StringGrid::nextShownRow(int row, int step) const
{
    // The search stops at the heading or past the last row, and never wraps.
    for (row += step; row >= 1 && row < rowCount(); row += step) {
        if (isRowShown(row))
            return row;
    }
    return 0;
}

int StringGrid::sortColumn() const
{
    return m_sortColumn;
}

bool StringGrid::sortAscending() const
{
    return m_sortAscending;
}

void StringGrid::setSortLocale(const QLocale& locale)
{
    m_sortLocale = locale;
}

void StringGrid::setSortTextByte(TextByte textByte)
{
    m_sortTextByte = textByte;
}

void StringGrid::setEditorMaxLength(int length)
{
    m_delegate->setMaxLength(length);
}

void StringGrid::setEditorCharFilter(std::function<bool(QChar)> accept)
{
    m_delegate->setCharFilter(std::move(accept));
}

bool StringGrid::isEditing() const
{
    return state() == EditingState;
}

void StringGrid::editCurrentCell()
{
    // A hidden current row is never opened for editing.
    if (!isEditing() && isRowShown(row()))
        edit(currentIndex());
}

void StringGrid::endEdit()
{
    finishEditing();
}

void StringGrid::addCopyMenuItem(const QString& text, int column)
{
    m_copyMenuItems.push_back({ text, column });
}

void StringGrid::requestCopy(int column, int row)
{
    if (column < 0 || column >= columnCount() || !isRowShown(row))
        return;
    // A handler replaces the default copy completely.
    if (onCopyRequested) {
        onCopyRequested(column, row);
        return;
    }
    // The default copies the real cell text, even where a mask is shown.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(cell(column, row));
}

void StringGrid::cellAppearance(int row, int column, QBrush& brush, QFont& font) const
{
    if (row == 0) {
        brush = palette().brush(QPalette::Active, QPalette::Button);
        font = m_headerFont;
    } else {
        // Entry rows 1, 3, 5 and so on get the band colour.
        brush = row % 2 == 1 ? QBrush(kBandColor) : palette().brush(QPalette::Active, QPalette::Base);
        font = this->font();
    }
    // The handler may override the brush, the font, or both.
    if (onGetCellColor)
        onGetCellColor(row, column, brush, font);
}

bool StringGrid::allowRowChange(const QModelIndex& from, const QModelIndex& to)
{
    // An invalid from index counts as row 0.
    const int oldRow = from.isValid() ? from.row() + 1 : 0;
    const int newRow = to.row() + 1;
    // Moves within the same row never ask onRowChanging.
    return oldRow == newRow || notifyRowChange(oldRow, newRow);
}

bool StringGrid::notifyRowChange(int oldRow, int newRow)
{
    bool allow = true;
    if (onRowChanging)
        onRowChanging(oldRow, newRow, allow);
    return allow;
}

void StringGrid::moveTo(int column, int row)
{
    // This is not silent, so the guard runs. A veto, or an invalid index, leaves the current cell
    // where it was.
    m_selection->setCurrentIndex(m_model->index(row - 1, column), QItemSelectionModel::NoUpdate);
}

void StringGrid::tabMove(bool forward)
{
    int column = col();
    int row = this->row();
    const int lastColumn = columnCount() - 1;
    // Rows the filter hides are stepped over; the ends wrap round to the
    // first and last rows shown.
    const int first = firstShownRow();
    if (first == 0)
        return;
    // This is the last shown row, found by searching upward from one past the end.
    const int last = nextShownRow(rowCount(), -1);
    if (forward) {
        if (column < lastColumn) {
            ++column;
        } else {
            column = 0;
            const int next = nextShownRow(row, 1);
            // Example: with entry rows 1 to 3 and row 2 hidden, Tab from the last column of row 1
            // goes to column 0 of row 3. From row 3 it wraps to row 1.
            row = next != 0 ? next : first;
        }
    } else {
        if (column > 0) {
            --column;
        } else {
            column = lastColumn;
            const int previous = nextShownRow(row, -1);
            row = previous != 0 ? previous : last;
        }
    }
    moveTo(column, row);
}

void StringGrid::finishEditing()
{
    CellEditor* editor = m_delegate->editor();
    if (isEditing() && editor) {
        // The data is committed before closing, so the text reaches the model. closeEditor then
        // decides whether the edit is reported.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void StringGrid::headerCellClicked(int column)
{
    // With a single entry row there is nothing to sort.
    if (rowCount() <= 2 || column < 0 || column >= columnCount())
        return;
    if (column == m_sortColumn) {
        m_sortAscending = !m_sortAscending;
    } else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    // The open edit is committed before sorting, so its text moves with its row.
    finishEditing();
    m_model->sortEntries(m_sortColumn, m_sortAscending, m_sortLocale, m_sortTextByte);
    // The rows moved under the view's rows: which ones show is decided anew.
    applyRowFilter();
    m_header->viewport()->update();
    // A sort counts as an edit of the grid.
    reportEdited();
}

void StringGrid::reportEdited()
{
    if (onEdited)
        onEdited();
}

void StringGrid::stretchLastColumn()
{
    const int last = columnCount() - 1;
    int others = 0;
    for (int column = 0; column < last; ++column)
        others += columnWidth(column);
    // The last column takes the width the others leave, less one pixel. For example, a 400-pixel
    // viewport with a 261-pixel first column gives the last column 138 pixels. qMax keeps the
    // width at 0 when the other columns overflow.
    setColumnWidth(last, qMax(0, viewport()->width() - others - 1));
}

bool StringGrid::focusNextPrevChild(bool next)
{
    // Returning true keeps Tab inside the grid, so focus never leaves it this way.
    tabMove(next);
    return true;
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    const bool commandKey = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // A filter that shows no row leaves nothing to edit or copy.
    if (!isRowShown(row()) && !commandKey && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    // Copy is checked before the text test, so its key never opens the editor.
    if (event->matches(QKeySequence::Copy)) {
        requestCopy(col(), row());
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (commandKey)
            break;
        // Shift+Tab arrives as Backtab, and Tab with Shift held also moves back.
        tabMove(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isEditing())
            finishEditing();
        else
            edit(currentIndex());
        event->accept();
        return;
    case Qt::Key_Backspace:
        // The key is handed to the editor that opens, so Backspace acts inside it.
        edit(currentIndex(), AnyKeyPressed, event);
        event->accept();
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Only printable text counts here: nothing below a space, and not DEL.
    if (!commandKey && !text.isEmpty() && text.front() >= u' ' && text.front() != QChar(0x7F)) {
        // A refused character doesn't open the editor either, and is told
        // as the editor tells it.
        if (std::all_of(text.begin(), text.end(), [this](QChar c) { return m_delegate->accepts(c); }))
            edit(currentIndex(), AnyKeyPressed, event);
        else if (onEditorRefused)
            onEditorRefused(col(), row(), text);
        event->accept();
        return;
    }
    // Arrows and other keys go to QTableView, and its moves still pass the row-change guard.
    QTableView::keyPressEvent(event);
}

void StringGrid::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // Turning the wheel the other way discards what was left from the earlier direction.
    if ((delta > 0) != (m_wheelDelta > 0))
        m_wheelDelta = 0;
    m_wheelDelta += delta;
    // Each DefaultDeltasPerStep units move one shown row up. Smaller deltas build up, so two
    // events of half a step make one move.
    for (; m_wheelDelta >= QWheelEvent::DefaultDeltasPerStep;
         m_wheelDelta -= QWheelEvent::DefaultDeltasPerStep) {
        // At the top or bottom shown row, nextShownRow gives 0 and the step does nothing.
        if (const int previous = nextShownRow(row(), -1))
            setRow(previous);
    }
    for (; m_wheelDelta <= -QWheelEvent::DefaultDeltasPerStep;
         m_wheelDelta += QWheelEvent::DefaultDeltasPerStep) {
        if (const int next = nextShownRow(row(), 1))
            setRow(next);
    }
    event->accept();
}

// Called for the viewport's resizes: the last column follows the client
// width, which shrinks when the vertical scroll bar appears.
void StringGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    stretchLastColumn();
}

void StringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab and Shift+Tab from the editor move the way they do from the grid,
    // and leave the next cell closed.
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    // Whatever closes the editor comes here, once or more: the edit's end
    // is told once, after the editor is gone and the current cell moved.
    auto* cellEditor = qobject_cast<CellEditor*>(editor);
    // Short-circuit order matters: markEnded is true only on the first close, so takeChange is
    // consulted once.
    const bool changed = cellEditor && cellEditor->markEnded() && cellEditor->takeChange();
    // Tab hints become NoHint, so QTableView opens no editor on the next cell. tabMove then moves
    // the current cell without editing it.
    QTableView::closeEditor(editor, next || previous ? QAbstractItemDelegate::NoHint : hint);
    if (next || previous)
        tabMove(next);
    // Reported after the editor is closed and any tab move is done.
    if (changed)
        reportEdited();
}

void StringGrid::addMenuAction(QAction* action)
{
    m_menuActions.push_back(action);
}

void StringGrid::contextMenuEvent(QContextMenuEvent* event)
{
    QModelIndex index = currentIndex();
    QPoint at = visualRect(index).center();
    // A menu from the keyboard opens at the centre of the current cell. A mouse menu uses the cell
    // under the pointer.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        index = indexAt(event->pos());
        at = event->pos();
    }
    // A click outside any cell gets no menu.
    if (!index.isValid()) {
        event->ignore();
        return;
    }
    const int row = index.row() + 1;
    QMenu menu(this);
    menu.addAction(
        QStringLiteral("Copier"), this, [this, column = index.column(), row] { requestCopy(column, row); });
    for (const CopyMenuItem& item : m_copyMenuItems)
        menu.addAction(item.text, this, [this, column = item.column, row] { requestCopy(column, row); });
    // The handler may add items or change the menu before it opens.
    if (onContextMenu)
        onContextMenu(menu, index.column(), row);
    if (!m_menuActions.empty()) {
        menu.addSeparator();
        for (QAction* action : m_menuActions)
            menu.addAction(action);
    }
    event->accept();
    // exec blocks until the menu closes, and the menu is destroyed when this method returns.
    menu.exec(viewport()->mapToGlobal(at));
}
