#pragma once

#include <QPointer>
#include <QString>

class QWidget;
class TMainForm;

// What the table window shows apart from its rows and their order: kept
// while the table is locked, put back once the rows are loaded again.
struct TableViewState {
    int row = 1;
    int col = 0;
    int scroll = 0;
    QString find;
    QPointer<QWidget> focus;
};

TableViewState CaptureTableView(const TMainForm& form);
// The find field's text filters the rows again; a row or column the
// table no longer has leaves the current cell where the load put it.
void RestoreTableView(TMainForm& form, const TableViewState& state);
