#pragma once

#include <QByteArray>
#include <chrono>
#include <string>
#include <vector>

#include "vault/tablestore.h"

// What the vault benchmarks share: the table they save, the clock, and the
// floor of a save.

// The grid as table persistence sees it.
class BenchTable : public TableAccess {
public:
    int rowCount() const override { return m_rows; }
    void setRowCount(int rows) override
    {
        m_rows = rows;
        for (auto& column : m_cells)
            column.resize(static_cast<std::size_t>(rows));
    }
    int columnCount() const override { return 2; }
    std::string cell(int column, int row) const override { return m_cells[column][row]; }
    void cellInto(int column, int row, std::string& out) const override { out = m_cells[column][row]; }
    void setCell(int column, int row, const std::string& text) override { m_cells[column][row] = text; }

private:
    int m_rows = 0;
    std::vector<std::string> m_cells[2];
};

// The header row, then descriptions and passwords of 10 to 40 characters,
// French accents included (Windows-1252 bytes); the same at every call.
BenchTable makeBenchTable(int entries);

double msSince(std::chrono::steady_clock::time_point start);
double median(std::vector<double> samples);

// The floor of a save: the same bytes written once to a temporary file,
// fsync, rename.
bool writeFloor(const QByteArray& path, const QByteArray& bytes);
