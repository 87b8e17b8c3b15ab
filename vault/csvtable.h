#pragma once

#include <QString>
#include <string>

#include "vault/plaintable.h"

// The table as a CSV file: UTF-8, fields quoted as RFC 4180 says
// (a field holding a comma, a quote or a line break is quoted, quotes
// doubled), records ended by CRLF.

// The file Kaldrino exports: a header "Description","Mot de passe", then
// one record per entry row of the table (its row 0, the header, is not
// written), every field quoted. A cell that a spreadsheet program would run
// as a formula (starting with = + - or @, past any apostrophes) is written
// with one more apostrophe in front.
std::string TableToCsv(const PlainTable& table);
