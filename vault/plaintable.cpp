#include "vault/plaintable.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sodium.h>
#include <stdexcept>
#include <string>

#include "base/kaldrinoerror.h"

namespace {

constexpr std::size_t kCountBytes = 4;

void putCount(unsigned char* at, std::size_t value)
{
    for (std::size_t i = 0; i < kCountBytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t getCount(const unsigned char* at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kCountBytes; ++i)
        value |= std::uint32_t(at[i]) << (8 * i);
    return value;
}

// sodium_pad adds at least one byte, a whole block when the length is
// already a multiple of it.
std::size_t paddedLength(std::size_t length)
{
    return (length / kSealedTablePadding + 1) * kSealedTablePadding;
}

std::string thousands(std::size_t value)
{
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, "\u00A0");
    return digits;
}

} // namespace

std::size_t Utf8Length(QStringView text)
{
    // One byte per unit, one more from U+0080 and one more from U+0800: a
    // surrogate counts three, as U+FFFD does for a lone one. Only a valid
    // pair (four bytes for the two units, not six) needs a second look.
    const char16_t* const units = text.utf16();
    const auto count = static_cast<std::size_t>(text.size());
    std::size_t bytes = count;
    std::size_t surrogates = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        bytes += std::size_t(unit >= 0x80) + std::size_t(unit >= 0x800);
        surrogates += std::size_t((unit & 0xF800) == 0xD800);
    }
    if (surrogates == 0)
        return bytes;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (QChar::isHighSurrogate(units[i]) && QChar::isLowSurrogate(units[i + 1])) {
            bytes -= 2;
            ++i;
        }
    }
    return bytes;
}

SecureBytes EncodePlainTable(const PlainTable& table)
{
    if (table.size() > kMaxSealedRows)
        throw KaldrinoError("Un tableau chiffré compte au plus " + thousands(kMaxSealedRows) + " lignes");
    const auto cellTooLong = [](std::size_t row) {
        return KaldrinoError("Le texte de la ligne " + std::to_string(row) + " dépasse "
            + thousands(kMaxSealedCellBytes)
            + " octets : raccourcissez-le pour l'enregistrer dans le tableau chiffré");
    };
    const KaldrinoError tooLarge("Le tableau est trop grand pour être enregistré chiffré");

    // The cells go straight into guarded memory, with no copy anywhere else.
    // Their UTF-8 length is counted first, so that the block is hardly larger
    // than the table: a bound of three bytes per unit would have locked,
    // wiped and unmapped about three times the memory at every save. The
    // spare room of the largest cell's bound keeps each write within the
    // block even if a count were ever wrong; a wrong count is caught below.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    std::size_t length = kCountBytes;
    std::size_t spare = 0;
    for (std::size_t row = 0; row < table.size(); ++row) {
        for (const QString& text : table[row]) {
            if (static_cast<std::size_t>(text.size()) > kMaxSealedCellBytes)
                throw cellTooLong(row);
            const std::size_t bytes = Utf8Length(text);
            if (bytes > kMaxSealedCellBytes)
                throw cellTooLong(row);
            length += kCountBytes + bytes;
            spare = std::max(spare, static_cast<std::size_t>(utf8.requiredSpace(text.size())));
        }
    }
    if (paddedLength(length) > kMaxSealedTableBytes)
        throw tooLarge;

    SecureBytes out(paddedLength(length + spare));
    unsigned char* at = out.data();
    putCount(at, table.size());
    at += kCountBytes;
    for (std::size_t row = 0; row < table.size(); ++row) {
        for (const QString& text : table[row]) {
            char* const begin = reinterpret_cast<char*>(at + kCountBytes);
            const auto left = static_cast<std::size_t>(out.data() + out.size() - at);
            if (left < kCountBytes + static_cast<std::size_t>(utf8.requiredSpace(text.size())))
                throw std::logic_error("table encoding room");
            const auto bytes = static_cast<std::size_t>(utf8.appendToBuffer(begin, text) - begin);
            putCount(at, bytes);
            at += kCountBytes + bytes;
        }
    }
    if (static_cast<std::size_t>(at - out.data()) != length)
        throw std::logic_error("table encoding length");
    std::size_t padded = 0;
    if (sodium_pad(&padded, out.data(), length, kSealedTablePadding, out.size()) != 0
        || padded != paddedLength(length))
        throw std::logic_error("table padding");
    out.truncate(padded);
    return out;
}

std::optional<PlainTable> DecodePlainTable(const unsigned char* data, std::size_t size)
{
    if (size == 0 || size % kSealedTablePadding != 0 || size > kMaxSealedTableBytes)
        return std::nullopt;
    std::size_t left = 0;
    if (sodium_unpad(&left, data, size, kSealedTablePadding) != 0)
        return std::nullopt;

    const unsigned char* at = data;
    if (left < kCountBytes)
        return std::nullopt;
    const std::uint32_t rows = getCount(at);
    at += kCountBytes;
    left -= kCountBytes;
    // Each row takes at least its two lengths.
    if (rows > kMaxSealedRows || rows > left / (2 * kCountBytes))
        return std::nullopt;

    PlainTable table;
    table.reserve(rows);
    // A byte order mark that opens a cell is text like any other.
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    for (std::uint32_t row = 0; row < rows; ++row) {
        PlainRow& cells = table.emplace_back();
        for (QString& text : cells) {
            if (left < kCountBytes)
                return std::nullopt;
            const std::uint32_t bytes = getCount(at);
            at += kCountBytes;
            left -= kCountBytes;
            if (bytes > kMaxSealedCellBytes || bytes > left)
                return std::nullopt;
            text = utf8.decode(QByteArrayView(at, bytes));
            if (utf8.hasError())
                return std::nullopt;
            at += bytes;
            left -= bytes;
        }
    }
    if (left != 0)
        return std::nullopt;
    return table;
}
