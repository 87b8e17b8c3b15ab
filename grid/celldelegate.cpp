/*
 * Paints StringGrid cells and gives them an in-place CellEditor. Model rows sit one below grid
 * rows, so each call adds 1 before asking the grid. The editor writes every keystroke straight
 * into the model, and the grid's optional hooks receive copies, pastes and refused input in grid
 * coordinates. Tab, Return and Escape are handled in eventFilter.
 */
#include "grid/celldelegate.h"

#include "grid/celldrawing.h"
#include "grid/celleditor.h"
#include "grid/stringgrid.h"

#include <QKeyEvent>
#include <QPainter>

CellDelegate::CellDelegate(StringGrid* grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

void CellDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Model row 0 is grid row 1.
    const int row = index.row() + 1;
    const int column = index.column();
    QBrush brush;
    QFont font;
    m_grid->cellAppearance(row, column, brush, font);
    QColor text = option.palette.color(QPalette::Active, QPalette::WindowText);
    // The grid's current cell overrides the brush and text colour from cellAppearance with the
    // palette's highlight.
    if (row == m_grid->row() && column == m_grid->col()) {
        brush = option.palette.brush(QPalette::Active, QPalette::Highlight);
        text = option.palette.color(QPalette::Active, QPalette::HighlightedText);
    }
    drawGridCell(painter, option.rect, brush, font, text, m_grid->shownText(column, row));
}

QWidget* CellDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new CellEditor(index.data(Qt::EditRole).toString(), m_maxLength, m_accept, parent);
    editor->setFont(m_grid->font());
    QAbstractItemModel* model = m_grid->model();
    const QPersistentModelIndex cell(index);
    // Each text change reaches the model at once; the persistent index follows row moves and
    // becomes invalid when the cell is removed, and the write is then skipped.
    connect(editor, &QLineEdit::textChanged, model, [model, cell](const QString& text) {
        if (cell.isValid())
            model->setData(cell, text, Qt::EditRole);
    });
    // Copies and refusals report the cell in grid rows, and each hook is skipped when unset.
    editor->onCopied = [grid = m_grid, cell](const QString& text, QClipboard::Mode mode) {
        if (cell.isValid() && grid->onEditorCopied)
            grid->onEditorCopied(cell.column(), cell.row() + 1, text, mode);
    };
    editor->onPasted = [grid = m_grid] {
        if (grid->onEdited)
            grid->onEdited();
    };
    editor->onRefused = [grid = m_grid, cell](const QString& refused) {
        if (cell.isValid() && grid->onEditorRefused)
            grid->onEditorRefused(cell.column(), cell.row() + 1, refused);
    };
    m_editor = editor;
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Called again at every change the editor itself writes into the cell:
    // setting the same text would move the cursor to the end.
    auto* cellEditor = static_cast<CellEditor*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (cellEditor->text() != text)
        cellEditor->setCellText(text);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void CellDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Leave the grid lines on the right and at the bottom visible.
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<CellEditor*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab, whether it arrives as Tab with Shift or as Backtab, moves to the previous
        // cell.
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            emit commitData(editor);
            emit closeEditor(editor, key->key() == Qt::Key_Tab && !shift ? EditNextItem : EditPreviousItem);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The event is consumed, so the view does not handle the key a second time.
            emit commitData(editor);
            emit closeEditor(editor, SubmitModelCache);
            return true;
        case Qt::Key_Escape:
            // No commitData here: edits already reached the model keystroke by keystroke through
            // the textChanged connection made in createEditor, and restoreOriginal is called
            // before the editor closes.
            editor->restoreOriginal();
            emit closeEditor(editor, RevertModelCache);
            return true;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
