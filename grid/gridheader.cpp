/*
 * Shows row 0 of a StringGrid as ordinary cells in place of section titles. Each section is
 * painted with drawGridCell, using the grid's row-0 text and appearance, and the grid's sort
 * column also gets the sort triangle. Qt's own section clicking, moving and resizing are turned
 * off. Instead, the mouse handlers emit cellClicked when the left button is pressed and released
 * on the same section, and the grid sorts on that signal. A press also gives focus to the grid,
 * since the header takes none itself.
 */
#include "grid/gridheader.h"

#include "grid/celldrawing.h"
#include "grid/stringgrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

GridHeader::GridHeader(StringGrid* grid)
    : QHeaderView(Qt::Horizontal, grid)
    , m_grid(grid)
{
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
    // Column widths then change only through the grid's own setColumnWidth calls, never by
    // dragging.
    setSectionResizeMode(QHeaderView::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void GridHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // The whole viewport is filled first, so the space past the last section shows the base
    // colour.
    painter.fillRect(viewport()->rect(), palette().brush(QPalette::Base));
    for (int section = 0; section < count(); ++section) {
        // sectionViewportPosition already accounts for horizontal scrolling. The validity check
        // skips the zero-width sections that the minimum section size of 0 allows.
        const QRect rect(sectionViewportPosition(section), 0, sectionSize(section), viewport()->height());
        if (rect.isValid())
            paintSection(&painter, rect, section);
    }
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QBrush brush;
    QFont font;
    // Passes row 0, so the grid gives the heading's brush and font, including any onGetCellColor
    // change.
    m_grid->cellAppearance(0, logicalIndex, brush, font);
    const bool sorted = logicalIndex == m_grid->sortColumn();
    drawGridCell(painter, rect, brush, font, palette().color(QPalette::Active, QPalette::WindowText),
        m_grid->cell(logicalIndex, 0), sorted ? kSortIndicatorWidth : 0);
    if (sorted)
        drawSortTriangle(painter, rect, m_grid->sortAscending());
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    m_grid->setFocus(Qt::MouseFocusReason);
    // A press of any other button stores -1, so its release can never emit a click.
    m_pressed = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    event->accept();
}

// The second press of a double click is a press like any other.
void GridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    // The event is accepted and not passed to QHeaderView, so no drag or resize handling runs.
    event->accept();
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // The pressed section is cleared before any check, so each press counts for at most one
    // release.
    const int pressed = std::exchange(m_pressed, -1);
    event->accept();
    const QPoint at = event->position().toPoint();
    // A release outside the viewport, or on another section, cancels the click.
    if (event->button() != Qt::LeftButton || pressed < 0 || !viewport()->rect().contains(at))
        return;
    if (logicalIndexAt(at) == pressed)
        emit cellClicked(pressed);
}
