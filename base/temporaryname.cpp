/*
 * Builds and recognises the names of temporary files: the replaced name, the mark, then a random
 * number in base 36 padded with zeros to a fixed width, so recognising one only checks the tail's
 * length, mark and characters.
 */
#include "base/temporaryname.h"

namespace base {

namespace {

constexpr int kDigits = 7; // enough for any 32-bit number in base 36
constexpr char kMark[] = ".~";
constexpr qsizetype kMarkLength = sizeof kMark - 1;

} // namespace

QByteArray temporaryNameFor(const QByteArray& name, quint32 random)
{
    return name + kMark + QByteArray::number(random, 36).rightJustified(kDigits, '0');
}

QString replacedByTemporary(const QString& temporaryName)
{
    // For "kaldrino.ini.~0000abc" (21 characters), base is 21 - 7 - 2 = 12, the length of the
    // replaced name; below 1 means nothing precedes the mark.
    const qsizetype base = temporaryName.size() - kDigits - kMarkLength;
    if (base < 1 || !QStringView(temporaryName).sliced(base).startsWith(QLatin1String(kMark)))
        return QString();
    for (QChar c : QStringView(temporaryName).sliced(base + kMarkLength)) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return QString();
    }
    return temporaryName.first(base);
}

} // namespace base
