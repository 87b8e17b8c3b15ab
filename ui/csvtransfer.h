#pragma once

class QWidget;
class StringGrid;

// The table's way out and way in as CSV files (vault/csvtable.h), with the
// questions that go with them. Both throw KaldrinoError with the message
// the user reads.

// "Exporter...": a warning that the file will not be protected, the file
// dialog, then the file written whole, owner-only, never through a link.
void ExportTableToCsv(QWidget* owner, const StringGrid& grid);

// "Importer...": the file dialog, the file read (a regular file of at most
// 64 MiB), the cells the vault cannot keep listed, the counts confirmed,
// then the new entries appended to the grid. True when rows were added:
// the caller saves. encrypted: whether the vault is.
bool ImportCsvIntoTable(QWidget* owner, StringGrid& grid, bool encrypted);
