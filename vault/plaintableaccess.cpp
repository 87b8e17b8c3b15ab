/*
 * Adapts a PlainTable of Unicode cells to the TableAccess interface: each cell is converted to
 * Windows-1252 bytes on the way out and back to Unicode on the way in. It also lists the cells
 * that this conversion or the length limit cannot keep.
 */
#include "vault/plaintableaccess.h"

#include <algorithm>

#include "base/cp1252.h"
#include "vault/encryptdecrypt.h"

void PlainTableAccess::setRowCount(int rows)
{
    // A negative count empties the table rather than failing.
    m_table.resize(std::size_t(std::max(rows, 0)));
}

std::string PlainTableAccess::cell(int column, int row) const
{
    // A place outside the table throws std::out_of_range through at().
    return toCp1252(m_table.at(std::size_t(row)).at(std::size_t(column)));
}

void PlainTableAccess::setCell(int column, int row, const std::string& text)
{
    m_table.at(std::size_t(row)).at(std::size_t(column)) = fromCp1252(text);
}

std::vector<CellPlace> CellsOnlyEncryptionKeeps(const PlainTable& table)
{
    std::vector<CellPlace> cells;
    for (std::size_t row = 0; row < table.size(); ++row) {
        for (int column = 0; column < 2; ++column) {
            const QString& text = table[row][std::size_t(column)];
            const bool representable = std::all_of(text.begin(), text.end(), isCp1252Representable);
            if (!representable || text.size() > vault::kLongestText)
                cells.push_back({ int(row), column });
        }
    }
    return cells;
}
