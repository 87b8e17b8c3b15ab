/*
 * Parses text into a signed 32-bit integer, either as hexadecimal taken as the raw 32 bits or as
 * signed decimal checked against the range, and writes integers back as decimal. TextToInt wraps
 * the non-throwing parser and turns a refusal into the user-facing error.
 */
#include "base/textconv.h"

#include "base/cp1252.h"
#include "base/kaldrinoerror.h"

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool TryTextToInt(std::string_view text, std::int32_t& result) noexcept
{
    std::size_t i = 0;
    // Only spaces are skipped, and only in front; a trailing space fails the digit checks below.
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::string_view rest = text.substr(i);
    if (rest.empty())
        return false;

    // Hexadecimal: "$", "x", "X", "0x" or "0X", then 1 to 8 digits, no sign.
    std::size_t prefix = 0;
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')
        prefix = 1;
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        prefix = 2;
    if (prefix > 0) {
        const std::string_view digits = rest.substr(prefix);
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t value = 0;
        for (char c : digits) {
            const int d = hexDigit(c);
            if (d < 0)
                return false;
            value = value * 16 + static_cast<std::uint32_t>(d);
        }
        // The bits are reinterpreted, so "$FFFFFFFF" gives -1 and "x80000000" gives -2147483648.
        result = static_cast<std::int32_t>(value);
        return true;
    }

    bool negative = false;
    std::size_t pos = 0;
    if (rest[0] == '+' || rest[0] == '-') {
        negative = rest[0] == '-';
        pos = 1;
    }
    // A lone sign has no digits and is refused.
    if (pos >= rest.size())
        return false;
    // A minus allows one more than a plus: "-2147483648" reaches exactly the limit and negates to
    // the int32 minimum, while "2147483648" is refused.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; pos < rest.size(); ++pos) {
        if (!isDigit(rest[pos]))
            return false;
        value = value * 10 + (rest[pos] - '0');
        // Checked after every digit, so the 64-bit value never passes 21474836479 and cannot
        // overflow however many digits follow.
        if (value > limit)
            return false;
    }
    result = static_cast<std::int32_t>(negative ? -value : value);
    return true;
}

std::int32_t TextToInt(std::string_view text)
{
    std::int32_t result = 0;
    if (!TryTextToInt(text, result))
        throw ConversionError("'" + cp1252ToUtf8(text) + "' n'est pas une valeur entière correcte");
    return result;
}

std::string IntToText(std::int64_t value)
{
    return std::to_string(value);
}
