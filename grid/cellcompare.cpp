/*
 * Compares two grid cell texts for sorting and picks the kind of comparison from the first cell
 * alone: a number when it looks numeric, a date when it starts like "5/3" or "12/03", otherwise
 * text. Numbers and dates are read with the locale's decimal separator and short date format. The
 * result is negative, zero or positive.
 */
#include "grid/cellcompare.h"

#include <QDate>
#include <QTime>
#include <array>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A separator the locale gives as exactly one character, or none.
QChar singleChar(const QString& s)
{
    return s.size() == 1 ? s.front() : QChar();
}

// Only a screen: digits, at most one minus sign anywhere, at most one decimal separator, and group
// separators that are not first and have at least two characters between them, so "1,2,3" is
// refused.
bool looksNumeric(const QString& s, QChar decimal, QChar group)
{
    if (s.isEmpty())
        return false;
    int minusSigns = 0;
    int decimalSeparators = 0;
    // -3 lets the first group separator sit at any position but 0.
    qsizetype lastGroup = -3;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isDigit(c))
            continue;
        if (c == u'-') {
            if (++minusSigns > 1)
                return false;
        } else if (!decimal.isNull() && c == decimal) {
            if (++decimalSeparators > 1)
                return false;
        } else if (!group.isNull() && c == group) {
            if (i == 0 || i - lastGroup <= 2)
                return false;
            lastGroup = i;
        } else {
            return false;
        }
    }
    return true;
}

// Reads a decimal number: optional sign, digits with at most one decimal
// separator, an optional exponent, surrounding spaces allowed. No thousands
// separators.
bool readNumber(const QString& s, QChar decimal, double& value)
{
    // An empty cell counts as zero, so it sorts among the numbers; a cell of spaces only fails
    // instead.
    if (s.isEmpty()) {
        value = 0;
        return true;
    }
    const QString t = s.trimmed();
    QString plain;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        plain += t[i++];
    int digits = 0;
    for (; i < t.size() && isDigit(t[i]); ++i, ++digits)
        plain += t[i];
    // The locale's decimal separator becomes '.' for the C locale parse: with ',' as separator,
    // "3,5" becomes "3.5".
    if (i < t.size() && !decimal.isNull() && t[i] == decimal) {
        plain += u'.';
        for (++i; i < t.size() && isDigit(t[i]); ++i, ++digits)
            plain += t[i];
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        plain += u'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            plain += t[i++];
        int exponentDigits = 0;
        for (; i < t.size() && isDigit(t[i]); ++i, ++exponentDigits)
            plain += t[i];
        if (exponentDigits == 0)
            return false;
    }
    // Any trailing text, group separators included, makes the cell unreadable, e.g. "1 234" or
    // "12abc".
    if (i != t.size())
        return false;
    bool ok = false;
    value = QLocale::c().toDouble(plain, &ok);
    return ok;
}

bool looksLikeDate(const QString& s)
{
    for (qsizetype slash : { 1, 2 }) {
        // With the slash at 1, s[0] and s[2] must be digits; with it at 2, s[1] and s[3].
        if (s.size() > slash + 1 && s[slash] == u'/' && isDigit(s[slash - 1]) && isDigit(s[slash + 1]))
            return true;
    }
    return false;
}

// Where day, month and year stand in the locale's short date format, and
// the character between them.
struct DateLayout {
    std::array<char, 3> order { 'd', 'M', 'y' };
    QChar separator = u'/';
};

// Takes the first d, M and y outside quoted text in order, and as separator the first non-letter,
// non-space character after a field: "dd.MM.yyyy" gives d, M, y with '.'. With fewer than three
// fields the default d/M/y with '/' is kept.
DateLayout dateLayout(const QLocale& locale)
{
    DateLayout layout;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    int found = 0;
    bool separatorSeen = false;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        const char latin = c.toLatin1();
        if (latin == 'd' || latin == 'M' || latin == 'y') {
            bool repeated = false;
            for (int k = 0; k < found; ++k)
                repeated = repeated || layout.order[k] == latin;
            if (!repeated && found < 3)
                layout.order[found++] = latin;
        } else if (found > 0 && !separatorSeen && !c.isLetter() && !c.isSpace()) {
            layout.separator = c;
            separatorSeen = true;
        }
    }
    if (found < 3)
        layout = DateLayout();
    return layout;
}

// Reads up to maxDigits digits at i; false when there are none.
bool readField(const QString& s, qsizetype& i, int maxDigits, int& value, int& digits)
{
    value = 0;
    digits = 0;
    // Stops at maxDigits even when more digits follow: "2023" in a two-digit field reads 20 and
    // leaves "23" to fail the separator check.
    while (i < s.size() && isDigit(s[i]) && digits < maxDigits) {
        value = value * 10 + (s[i].unicode() - u'0');
        ++digits;
        ++i;
    }
    return digits > 0;
}

// Days since 30 December 1899 plus the fraction of the day, the way the
// grid's dates have always been counted; 0 for a cell that isn't a date.
double dateValue(const QString& s, const DateLayout& layout)
{
    const QString t = s.trimmed();
    qsizetype i = 0;
    int day = 0, month = 0, year = 0, yearDigits = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (i >= t.size() || t[i] != layout.separator)
                return 0;
            ++i;
        }
        int value = 0, digits = 0;
        if (!readField(t, i, layout.order[part] == 'y' ? 4 : 2, value, digits))
            return 0;
        switch (layout.order[part]) {
        case 'd':
            day = value;
            break;
        case 'M':
            month = value;
            break;
        default:
            year = value;
            yearDigits = digits;
            break;
        }
    }
    // Years of one or two digits fall in 1950..2049: 49 gives 2049, 50 gives 1950; three or four
    // digits are taken as written.
    if (yearDigits <= 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, month, day);
    if (!date.isValid())
        return 0;

    int hour = 0, minute = 0, second = 0;
    // An optional time after blanks, H:MM or H:MM:SS with one or two digits per field; 12:00 adds
    // 0.5.
    if (i < t.size()) {
        if (!t[i].isSpace())
            return 0;
        while (i < t.size() && t[i].isSpace())
            ++i;
        int digits = 0;
        if (!readField(t, i, 2, hour, digits) || i >= t.size() || t[i] != u':')
            return 0;
        ++i;
        if (!readField(t, i, 2, minute, digits))
            return 0;
        if (i < t.size() && t[i] == u':') {
            ++i;
            if (!readField(t, i, 2, second, digits))
                return 0;
        }
        if (i != t.size() || !QTime::isValid(hour, minute, second))
            return 0;
    }
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    // For example, 31/12/1899 gives 1 and 31/12/1899 12:00 gives 1.5.
    return double(date.toJulianDay() - epoch) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

int compareValues(double a, double b)
{
    // NaN compares equal to everything.
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareBytes(const QString& a, const QString& b, TextByte textByte)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Without textByte, raw UTF-16 code units are compared; the first difference is returned
        // as it is, not just its sign.
        const int d = textByte ? int(textByte(a[i])) - int(textByte(b[i]))
                               : int(a[i].unicode()) - int(b[i].unicode());
        if (d != 0)
            return d;
    }
    // A prefix sorts before the longer text.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

int compareCells(const QString& a, const QString& b, const QLocale& locale, TextByte textByte)
{
    const QChar decimal = singleChar(locale.decimalPoint());
    const QChar group = singleChar(locale.groupSeparator());
    if (looksNumeric(a, decimal, group)) {
        double x = 0, y = 0;
        // When either cell fails to parse (e.g. "1-2" passes the screen but not readNumber), the
        // pair compares equal.
        if (!readNumber(a, decimal, x) || !readNumber(b, decimal, y))
            return 0;
        return compareValues(x, y);
    }
    if (looksLikeDate(a)) {
        const DateLayout layout = dateLayout(locale);
        // A cell that is not a valid date in the locale's layout counts as 0, so it sorts before
        // every date after 30 December 1899.
        return compareValues(dateValue(a, layout), dateValue(b, layout));
    }
    return compareBytes(a, b, textByte);
}
