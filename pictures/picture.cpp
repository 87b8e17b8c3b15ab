/*
 * Chooses a picture's reader from the extension of its name, through the standard format table,
 * and hands it the bytes. Metafiles load without any turn. Icons, bitmaps and PNG pictures are
 * read from an in-memory buffer and turned as asked. JPEG pictures keep the bytes and the
 * orientation as given, including kOrientationFromFile. An unknown extension throws the same
 * PictureError from both entry points.
 */
#include "pictures/picture.h"

#include <QBuffer>

#include "pictures/jpegpicture.h"
#include "pictures/metafile/metafile.h"
#include "pictures/pictureformats.h"
#include "pictures/rasterpicture.h"

namespace {

const PictureFormat& formatOf(const QString& name)
{
    const QString extension = PictureExtension(name);
    const PictureFormat* format = StandardPictureFormats().find(extension);
    if (!format) {
        // No parentheses: callers quote this message between their own.
        const QString given = extension.isEmpty() ? QStringLiteral("le nom n'en a pas") : "." + extension;
        throw PictureError(
            QStringLiteral("Extension de fichier graphique inconnue : %1 ; extensions acceptées : %2")
                .arg(given, AcceptedPictureExtensions())
                .toStdString());
    }
    return *format;
}

} // namespace

void CheckPictureExtension(const QString& name)
{
    // Called only for its throw; the format it finds is dropped.
    formatOf(name);
}

PicturePtr LoadPicture(QByteArray bytes, const QString& name, int orientation)
{
    const PictureFormat& format = formatOf(name);
    // Example: 9 or -1 becomes 1, while 0 survives so that a JPEG can read its own tag.
    if (orientation < kOrientationFromFile || orientation > 8)
        orientation = kOrientationAsStored;
    // Only JPEG files carry a tag here: the others stand as they are stored.
    const int turn = orientation == kOrientationFromFile ? kOrientationAsStored : orientation;
    switch (format.kind) {
    case PictureKind::Metafile:
    case PictureKind::EnhancedMetafile:
        return LoadMetafile(bytes);
    case PictureKind::Icon:
    case PictureKind::Bitmap:
    case PictureKind::Png: {
        // The buffer reads the parameter's own bytes, which live until the reader returns.
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        if (format.kind == PictureKind::Icon)
            return ReadIconPicture(file, turn);
        return format.kind == PictureKind::Png ? ReadPngPicture(file, turn) : ReadBitmapPicture(file, turn);
    }
    case PictureKind::Jpeg:
        return std::make_shared<JpegPicture>(std::move(bytes), orientation);
    }
    Q_UNREACHABLE();
}
