/*
 * GridTable lets the vault read and write the StringGrid, converting each cell to Windows-1252
 * bytes on read and back to Unicode on write. The free functions copy the first two columns of
 * every row, header row included, to and from a PlainTable.
 */
#include "ui/gridtable.h"

#include "base/cp1252.h"
#include "grid/stringgrid.h"

#include <algorithm>

int GridTable::rowCount() const
{
    return m_grid.rowCount();
}

void GridTable::setRowCount(int rows)
{
    m_grid.setRowCount(rows);
}

int GridTable::columnCount() const
{
    return m_grid.columnCount();
}

std::string GridTable::cell(int column, int row) const
{
    return toCp1252(m_grid.cell(column, row));
}

void GridTable::cellInto(int column, int row, std::string& out) const
{
    toCp1252(m_grid.cell(column, row), out);
}

void GridTable::setCell(int column, int row, const std::string& text)
{
    m_grid.setCell(column, row, fromCp1252(text));
}

PlainTable GridToPlainTable(const StringGrid& grid)
{
    // The table is sized first and filled by index; entry 0 holds the header row.
    PlainTable table(std::size_t(grid.rowCount()));
    for (int row = 0; row < grid.rowCount(); ++row)
        table[std::size_t(row)] = { grid.cell(0, row), grid.cell(1, row) };
    return table;
}

void PlainTableToGrid(const PlainTable& table, StringGrid& grid)
{
    // The header row and one entry row at least, as the window always has.
    grid.setRowCount(std::max(int(table.size()), 2));
    // Only rows present in the table are written: an empty table still gives the grid 2 rows, but
    // sets no cell.
    for (std::size_t row = 0; row < table.size(); ++row) {
        grid.setCell(0, int(row), table[row][0]);
        grid.setCell(1, int(row), table[row][1]);
    }
}
