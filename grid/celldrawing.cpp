/*
 * Paints grid cells in a flat style. drawGridCell fills a cell, writes its text on one
 * left-aligned line and draws grid lines on the cell's right and bottom edges. drawSortTriangle
 * draws a small two-tone triangle at the cell's right end, inside the kSortIndicatorWidth pixels
 * that drawGridCell can keep free of text. Both save and restore the painter, so the caller's
 * painter state is left as it was.
 */
#include "grid/celldrawing.h"

#include <QPainter>

void drawGridCell(QPainter* painter, const QRect& cell, const QBrush& brush, const QFont& font,
    const QColor& textColor, const QString& text, int reservedRight)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Clipping keeps long text inside the cell, so it cannot spill into its neighbours.
    painter->setClipRect(cell);
    painter->fillRect(cell, brush);
    painter->setFont(font);
    painter->setPen(textColor);
    // Text starts 2 pixels in and stops short of the right grid line and of the reservedRight
    // pixels kept for the sort triangle. The bottom pixel row is left for the grid line.
    const QRect textArea = cell.adjusted(2, 0, -1 - reservedRight, -1);
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    // A width of 0 gives a cosmetic pen, one pixel wide at any scale.
    painter->setPen(QPen(kGridLineColor, 0));
    painter->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    painter->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    painter->restore();
}

void drawSortTriangle(QPainter* painter, const QRect& cell, bool ascending)
{
    const QColor shadow(128, 128, 128);
    const QColor light(255, 255, 255);
    const int left = cell.right() - kSortIndicatorWidth + 1;
    // This centres an 8-pixel-tall box in the cell height less its bottom line. For a 21-pixel
    // row, (21 - 1 - 8) / 2 = 6, so the triangle spans 6 to 13 pixels below the cell top.
    const int top = cell.top() + (cell.height() - 1 - 8) / 2;
    const int right = left + 7;
    const int bottom = top + 7;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Ascending points up, with a grey left slope and white right slope and base, for a raised
    // look. Descending is flipped: a grey top and left slope, and a white right slope.
    if (ascending) {
        painter->setPen(QPen(shadow, 0));
        painter->drawLine(left + 3, top, left, bottom);
        painter->setPen(QPen(light, 0));
        painter->drawLine(left + 4, top, right, bottom);
        painter->drawLine(left, bottom, right, bottom);
    } else {
        painter->setPen(QPen(shadow, 0));
        painter->drawLine(left, top, right, top);
        painter->drawLine(left, top, left + 3, bottom);
        painter->setPen(QPen(light, 0));
        painter->drawLine(right, top, left + 4, bottom);
    }
    painter->restore();
}
