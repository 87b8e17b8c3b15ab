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
    if (!format)
        throw PictureError("Extension de fichier graphique inconnue (." + extension.toStdString() + ")");
    return *format;
}

} // namespace

void CheckPictureExtension(const QString& name)
{
    formatOf(name);
}

PicturePtr LoadPicture(QByteArray bytes, const QString& name)
{
    const PictureFormat& format = formatOf(name);
    switch (format.kind) {
    case PictureKind::Metafile:
    case PictureKind::EnhancedMetafile:
        return LoadMetafile(bytes);
    case PictureKind::Icon:
    case PictureKind::Bitmap: {
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        return format.kind == PictureKind::Icon ? ReadIconPicture(file) : ReadBitmapPicture(file);
    }
    case PictureKind::Jpeg:
        return std::make_shared<JpegPicture>(std::move(bytes));
    }
    Q_UNREACHABLE();
}
