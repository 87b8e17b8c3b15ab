#pragma once

#include <QByteArrayView>
#include <QString>
#include <string>
#include <vector>

#include "vault/plaintable.h"

// The table as a CSV file and back: UTF-8, fields quoted as RFC 4180 says
// (a field holding a comma, a quote or a line break is quoted, quotes
// doubled), records ended by CRLF when written and by CRLF or LF when read.

// The file Kaldrino exports: a header "Description","Mot de passe", then
// one record per entry row of the table (its row 0, the header, is not
// written), every field quoted. A cell that a spreadsheet program would run
// as a formula (starting with = + - or @, past any apostrophes) is written
// with one more apostrophe in front, which ReadCsvEntries takes off again.
std::string TableToCsv(const PlainTable& table);

// Where the entries of an imported file came from, known by its header line.
enum class CsvKind { Kaldrino, Firefox, Chromium, KeePassXC, Bitwarden };

struct CsvEntry {
    PlainRow cells; // description, password
    int record = 0; // 1 is the header line
};

struct CsvImport {
    CsvKind kind = CsvKind::Kaldrino;
    std::vector<CsvEntry> entries;
};

// The entries of a CSV file's bytes (a UTF-8 byte-order mark is skipped).
// A password manager's or browser's record gives "title (user name)", the
// address's host standing in for a missing title, and its password.
// Throws KaldrinoError with the French reason, naming no file, when the
// bytes are not UTF-8, not a CSV of a known kind, or malformed (an open
// quote, a record of the wrong length, more than kMaxSealedRows entries).
CsvImport ReadCsvEntries(QByteArrayView bytes);

// What an import adds to a table.
struct ImportPlan {
    std::vector<CsvEntry> toAdd; // in the file's order
    int duplicates = 0; // already in the table, or earlier in the file
    // Entries the vault cannot keep (see CellsTheVaultRefuses), left out of
    // toAdd; each cell's record and column.
    struct Refused {
        int record;
        int column;
    };
    std::vector<Refused> refused;
};

// Splits the file's entries into those to add, the exact duplicates of an
// entry row of the table (or of an entry before them in the file), and
// those with a cell that the vault cannot keep: outside Windows-1252 or
// over its longest text in the scrambled vault, over kMaxSealedCellBytes
// in the encrypted one.
ImportPlan PlanImport(const PlainTable& table, const std::vector<CsvEntry>& entries, bool encrypted);
