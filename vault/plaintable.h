#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "vault/securebytes.h"

// The table of an encrypted vault as the grid holds it: header row first,
// two columns, any Unicode text.
using PlainRow = std::array<QString, 2>;
using PlainTable = std::vector<PlainRow>;

inline constexpr std::size_t kMaxSealedCellBytes = 4096; // UTF-8
inline constexpr std::size_t kMaxSealedRows = 1000000; // as LoadTable
// The encoded table, padding included: with base64 and the rest of the
// file it stays under the largest vault file the program reads.
inline constexpr std::size_t kMaxSealedTableBytes = std::size_t(32) << 20;
// The encoded table is padded to a multiple of this, so that the file's
// size tells the table's size only to within this many bytes.
inline constexpr std::size_t kSealedTablePadding = 512;

// The bytes UTF-8 takes for `text`, as the encoding below writes it: a
// surrogate that is not half of a pair counts as U+FFFD.
std::size_t Utf8Length(QStringView text);

// The row count (32 bits, little-endian), then each cell, row by row, as
// its UTF-8 length (32 bits, little-endian) and bytes; padded with
// sodium_pad. Throws KaldrinoError naming the row of a cell over 4,096
// bytes, and for a table over 1,000,000 rows or over the size above.
SecureBytes EncodePlainTable(const PlainTable& table);

// The table back from those bytes, or none when they are not what
// EncodePlainTable makes (padding, counts, lengths, UTF-8, trailing bytes).
// Every count and length is checked against the bytes left before anything
// is allocated for it.
std::optional<PlainTable> DecodePlainTable(const unsigned char* data, std::size_t size);
