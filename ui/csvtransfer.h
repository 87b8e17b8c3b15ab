#pragma once

class QWidget;
class StringGrid;

// The table's way out as a CSV file (vault/csvtable.h), with the questions
// that go with it. Throws KaldrinoError with the message the user reads.

// "Exporter...": a warning that the file will not be protected, the file
// dialog, then the file written whole, owner-only, never through a link.
void ExportTableToCsv(QWidget* owner, const StringGrid& grid);
