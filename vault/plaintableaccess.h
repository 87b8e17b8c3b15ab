#pragma once

#include <vector>

#include "vault/plaintable.h"
#include "vault/tablestore.h"

// An encrypted vault's table seen as the scrambled vault's: cells go out as
// Windows-1252 bytes and come back as Unicode. A new table holds the header
// row and one empty row, as the window's grid does.
class PlainTableAccess : public TableAccess {
public:
    explicit PlainTableAccess(PlainTable& table)
        : m_table(table)
    {
    }

    int rowCount() const override { return int(m_table.size()); }
    void setRowCount(int rows) override;
    int columnCount() const override { return 2; }
    std::string cell(int column, int row) const override;
    void setCell(int column, int row, const std::string& text) override;

private:
    PlainTable& m_table;
};

// A cell by its place in the table: row 0 is the header, column 0 the
// description.
struct CellPlace {
    int row = 0;
    int column = 0;
    friend bool operator==(const CellPlace&, const CellPlace&) = default;
};

// The cells the scrambled vault cannot keep as they are: a character
// outside Windows-1252, or more than its longest text in bytes.
std::vector<CellPlace> CellsOnlyEncryptionKeeps(const PlainTable& table);
