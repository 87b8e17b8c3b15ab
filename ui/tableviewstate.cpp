/*
 * Records the main window's current cell, scroll position, find text and focused widget, and puts
 * them back once the rows are loaded again. Restoring applies the find filter first, because the
 * filter decides which rows are shown and so whether the saved row can become current.
 */
#include "ui/tableviewstate.h"

#include <QScrollBar>

#include "grid/stringgrid.h"
#include "ui/findfield.h"
#include "ui/mainform.h"

TableViewState CaptureTableView(const TMainForm& form)
{
    TableViewState state;
    state.row = form.Grille->row();
    state.col = form.Grille->col();
    state.scroll = form.Grille->verticalScrollBar()->value();
    state.find = form.Edit1->text();
    // A QPointer clears itself if the widget is destroyed before the restore, which is why
    // RestoreTableView tests it before giving focus.
    state.focus = form.focusWidget();
    return state;
}

void RestoreTableView(TMainForm& form, const TableViewState& state)
{
    StringGrid& grid = *form.Grille;
    if (form.Edit1->text() != state.find)
        form.Edit1->setText(state.find); // filters, through the window's handler
    else
        form.Edit1Change(); // the same text, new rows
    if (state.row < grid.rowCount() && grid.isRowShown(state.row))
        grid.setRow(state.row);
    if (state.col < grid.columnCount())
        grid.setCol(state.col);
    grid.verticalScrollBar()->setValue(state.scroll);
    if (state.focus)
        state.focus->setFocus(Qt::OtherFocusReason);
}
