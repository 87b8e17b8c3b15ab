/*
 * Builds the table of picture formats once, on first use, and derives from it the extension list
 * that messages quote and the extension of a path.
 */
#include "pictures/pictureformats.h"

#include <QStringList>

void PictureFormatTable::add(const QString& extension, const QString& description, PictureKind kind)
{
    // Kept in lower case so that entries() and the message list read uniformly; find ignores case
    // anyway.
    m_entries.push_back({ extension.toLower(), description, kind });
}

const PictureFormat* PictureFormatTable::find(QStringView extension) const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (extension.compare(it->extension, Qt::CaseInsensitive) == 0)
            return &*it;
    }
    return nullptr;
}

const PictureFormatTable& StandardPictureFormats()
{
    // A function-local static, so it is built on the first call and then shared.
    static const PictureFormatTable table = [] {
        PictureFormatTable t;
        t.add(QStringLiteral("wmf"), QStringLiteral("MétaFichiers"), PictureKind::Metafile);
        t.add(QStringLiteral("emf"), QStringLiteral("MétaFichiers évolués"), PictureKind::EnhancedMetafile);
        t.add(QStringLiteral("ico"), QStringLiteral("Icônes"), PictureKind::Icon);
        t.add(QStringLiteral("bmp"), QStringLiteral("Bitmaps"), PictureKind::Bitmap);
        // The JPEG entries join after the platform's own four.
        t.add(QStringLiteral("jpeg"), QStringLiteral("Fichier image JPEG"), PictureKind::Jpeg);
        t.add(QStringLiteral("jpg"), QStringLiteral("Fichier image JPEG"), PictureKind::Jpeg);
        t.add(QStringLiteral("png"), QStringLiteral("Fichier image PNG"), PictureKind::Png);
        return t;
    }();
    return table;
}

QString AcceptedPictureExtensions()
{
    QStringList extensions;
    for (const PictureFormat& format : StandardPictureFormats().entries())
        extensions.append(QLatin1Char('.') + format.extension);
    // Sorting comes first, so duplicates sit side by side for removeDuplicates; the standard table
    // gives ".bmp, .emf, .ico, .jpeg, .jpg, .png, .wmf".
    extensions.sort();
    extensions.removeDuplicates();
    return extensions.join(QStringLiteral(", "));
}

QString PictureExtension(const QString& path)
{
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // With no slash nameStart is 0, and with no dot, dot is -1. Example: "a.b/c" gives dot 1 below
    // nameStart 4, so the result is empty; "c.PNG" gives "PNG", with its case kept.
    if (dot < nameStart)
        return QString();
    return path.mid(dot + 1);
}
