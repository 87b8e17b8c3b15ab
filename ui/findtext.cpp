#include "ui/findtext.h"

namespace {

// Letters with no accent to take off, written as the plain letters a
// keyboard without them types.
QString spelledOut(QChar c)
{
    switch (c.unicode()) {
    case 0x00C6: // Æ
    case 0x00E6: // æ
        return QStringLiteral("ae");
    case 0x0152: // Œ
    case 0x0153: // œ
        return QStringLiteral("oe");
    case 0x00DF: // ß
        return QStringLiteral("ss");
    case 0x00D8: // Ø
    case 0x00F8: // ø
        return QStringLiteral("o");
    default:
        return QString();
    }
}

} // namespace

QString FoldForFind(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const QString spelled = spelledOut(c);
        if (!spelled.isEmpty())
            folded += spelled;
        else
            folded += c;
    }
    return folded.toCaseFolded();
}

bool FindMatches(const QString& description, const QString& text)
{
    if (text.isEmpty())
        return true;
    return FoldForFind(description).contains(FoldForFind(text));
}
