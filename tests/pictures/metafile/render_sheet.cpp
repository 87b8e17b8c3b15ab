// Draws metafiles into one PNG, each at its natural size and stretched to
// twice its width, on a grey ground so that undrawn areas show:
//   metafile_sheet sheet.png a.emf b.wmf ...
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "pictures/metafile/metafile.h"

int main(int argc, char** argv)
{
    // Qt needs a platform plugin before QGuiApplication is built; offscreen lets the tool run
    // without a display, and a value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // argv[1] names the output and at least one metafile must follow; a usage error exits with 2,
    // a load or save failure with 1.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s sheet.png file...\n", argv[0]);
        return 2;
    }
    struct Entry {
        QString name;
        PicturePtr picture;
    };
    QList<Entry> entries;
    int width = 0;
    int height = 0;
    for (int i = 2; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        // Any load error stops the whole run before anything is drawn, so no sheet is written.
        try {
            const PicturePtr picture = LoadMetafile(file.readAll());
            const QSize size = picture->naturalSize();
            entries.append({ QFileInfo(file).fileName(), picture });
            // Each row holds the natural copy, a 20-pixel gap and the doubled copy, which is 3
            // widths plus 20, with 10 more as margin; a 100-wide picture needs 330. Each entry
            // also adds 30 to the height: 24 for the caption and 6 of spacing.
            width = std::max(width, size.width() * 3 + 30);
            height += size.height() + 30;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            return 1;
        }
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(160, 160, 160));
    QPainter painter(&sheet);
    int y = 0;
    for (const Entry& entry : entries) {
        const QSize size = entry.picture->naturalSize();
        painter.setPen(Qt::black);
        painter.drawText(
            4, y + 16, entry.name + QStringLiteral("  %1 x %2").arg(size.width()).arg(size.height()));
        entry.picture->draw(painter, QRect(QPoint(0, y + 24), size));
        entry.picture->draw(
            painter, QRect(QPoint(size.width() + 20, y + 24), QSize(size.width() * 2, size.height())));
        y += size.height() + 30;
    }
    painter.end();
    // The image format follows argv[1]'s suffix; the exit code is 0 only if the save succeeds.
    return sheet.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
