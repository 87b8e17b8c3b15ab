#pragma once

#include <QPoint>

// A recorded click stands for the 21 x 21 square centred on it, edges
// included, the tolerance a click has always had. For a key, that square is
// a cell of a grid laid on the recorded picture: each axis is cut into runs
// of 21 pixels whose phase (the offset) is chosen so that the recorded
// point is the centre of its run. The offset stays in clear; the cell index
// is the secret. A later click, in the recorded picture's pixels, lands in
// the same cell exactly when it lies within 10 pixels of the recorded point
// on that axis.

inline constexpr int kClickCellSide = 21;

struct ClickCell {
    QPoint offset; // each axis 0 to 20
    QPoint index;
};

// The cell centred on a recorded click.
ClickCell CellOfRecordedClick(QPoint recorded);

// The index of the cell a click falls in, on the grid of that offset.
QPoint CellIndexOf(QPoint click, QPoint offset);
