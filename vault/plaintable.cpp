#include "vault/plaintable.h"

#include <QStringDecoder>
#include <QStringEncoder>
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

    // The cells go straight into guarded memory, with no copy anywhere else:
    // room for the most UTF-8 each could take, then the bytes written. Every
    // UTF-16 unit takes at least one byte, so a cell or a table already too
    // long in units is refused before anything is encoded.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    std::size_t least = kCountBytes;
    std::size_t room = kCountBytes;
    for (std::size_t row = 0; row < table.size(); ++row) {
        for (const QString& text : table[row]) {
            const auto units = static_cast<std::size_t>(text.size());
            if (units > kMaxSealedCellBytes)
                throw cellTooLong(row);
            least += kCountBytes + units;
            room += kCountBytes + static_cast<std::size_t>(utf8.requiredSpace(text.size()));
        }
    }
    if (paddedLength(least) > kMaxSealedTableBytes)
        throw tooLarge;

    SecureBytes out(paddedLength(room));
    unsigned char* at = out.data();
    putCount(at, table.size());
    at += kCountBytes;
    for (std::size_t row = 0; row < table.size(); ++row) {
        for (const QString& text : table[row]) {
            char* const begin = reinterpret_cast<char*>(at + kCountBytes);
            const auto bytes = static_cast<std::size_t>(utf8.appendToBuffer(begin, text) - begin);
            if (bytes > kMaxSealedCellBytes)
                throw cellTooLong(row);
            putCount(at, bytes);
            at += kCountBytes + bytes;
        }
    }
    const auto length = static_cast<std::size_t>(at - out.data());
    if (paddedLength(length) > kMaxSealedTableBytes)
        throw tooLarge;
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
