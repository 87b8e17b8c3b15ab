#include "secret/picturefile.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "base/fileio.h"

namespace {

// Far above any photograph's file; a larger file is refused unread.
constexpr qint64 kMaxPictureBytes = qint64(256) << 20;

} // namespace

PicturePtr LoadPictureFile(const QString& path, int orientation)
{
    CheckPictureExtension(path);
    // Opened once without blocking and read from that same descriptor, so
    // that a pipe, a device or a folder put in the file's place is refused
    // at once instead of blocking or never ending.
    QByteArray bytes;
    if (base::readRegularFile(path, bytes, kMaxPictureBytes) != base::ReadStatus::Ok)
        throw PictureError(
            "Impossible d'ouvrir le fichier " + QFileInfo(path).absoluteFilePath().toStdString());
    return LoadPicture(std::move(bytes), path, orientation);
}

PicturePtr LoadShowablePicture(const QString& path, int orientation)
{
    PicturePtr picture = LoadPictureFile(path, orientation);
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    picture->draw(painter, probe.rect());
    return picture;
}
