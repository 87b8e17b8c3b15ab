// kaldrino-draw-folder [--screen WxH] FOLDER OUT: draws every picture file of
// FOLDER as the click-secret screen draws it (loaded from its bytes and its
// name, fitted to the screen, on black) into OUT/<file>.png. Where the
// folder holds a reference rendering (named in a MANIFEST.tsv, or
// <file>.ref.png / .ref.jpg beside it), the picture is drawn at the
// reference's size instead, on the reference's ground (white for an opaque
// reference, a page as other programs draw metafiles on; black for one with
// transparency, as the screen shows it), the reference goes beside it as
// OUT/<file>.ref.png, and the two are compared. Prints one tab-separated
// line per file: name, what loading gave ("ok" or the message), the size
// the screen would show, the structural similarity of the two (SSIM of
// their luminance, 1 for identical), their mean difference in levels (0 to
// 255) and the milliseconds taken; "-" where there is no reference or no
// drawing. scripts/compare-pictures.sh runs it.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <map>

#include "pictures/fitpicture.h"
#include "pictures/picture.h"

namespace {

// The click-secret screen reads at most this much of a picture file.
constexpr qint64 kMaxPictureBytes = qint64(256) << 20;

QImage onGround(const QImage& image, QColor ground)
{
    QImage result(image.size(), QImage::Format_RGB32);
    result.fill(ground);
    QPainter painter(&result);
    painter.drawImage(0, 0, image);
    return result;
}

std::vector<double> luminance(const QImage& image)
{
    std::vector<double> grey;
    grey.reserve(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            grey.push_back(0.299 * qRed(line[x]) + 0.587 * qGreen(line[x]) + 0.114 * qBlue(line[x]));
    }
    return grey;
}

// Mean SSIM over windows of 8 x 8 pixels, 4 apart (one window for a
// smaller picture).
double similarity(const QImage& a, const QImage& b)
{
    const std::vector<double> p = luminance(a), q = luminance(b);
    const int w = a.width(), h = a.height();
    const int win = std::min({ 8, w, h });
    const int step = std::max(1, win / 2);
    const double c1 = std::pow(0.01 * 255, 2), c2 = std::pow(0.03 * 255, 2);
    double total = 0;
    int windows = 0;
    for (int y0 = 0; y0 + win <= h; y0 += step) {
        for (int x0 = 0; x0 + win <= w; x0 += step) {
            double mp = 0, mq = 0;
            for (int y = y0; y < y0 + win; ++y)
                for (int x = x0; x < x0 + win; ++x) {
                    mp += p[size_t(y) * size_t(w) + size_t(x)];
                    mq += q[size_t(y) * size_t(w) + size_t(x)];
                }
            const double n = double(win) * win;
            mp /= n;
            mq /= n;
            double vp = 0, vq = 0, cov = 0;
            for (int y = y0; y < y0 + win; ++y)
                for (int x = x0; x < x0 + win; ++x) {
                    const double dp = p[size_t(y) * size_t(w) + size_t(x)] - mp;
                    const double dq = q[size_t(y) * size_t(w) + size_t(x)] - mq;
                    vp += dp * dp;
                    vq += dq * dq;
                    cov += dp * dq;
                }
            vp /= n - 1 > 0 ? n - 1 : 1;
            vq /= n - 1 > 0 ? n - 1 : 1;
            cov /= n - 1 > 0 ? n - 1 : 1;
            total += ((2 * mp * mq + c1) * (2 * cov + c2)) / ((mp * mp + mq * mq + c1) * (vp + vq + c2));
            ++windows;
        }
    }
    return windows ? total / windows : 0;
}

double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x]))
                + std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

// References named by the folder's MANIFEST.tsv ("file" and "reference"
// columns), if it has one.
std::map<QString, QString> manifestReferences(const QDir& folder)
{
    std::map<QString, QString> references;
    QFile manifest(folder.filePath(QStringLiteral("MANIFEST.tsv")));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        return references;
    const QStringList header = QString::fromUtf8(manifest.readLine()).trimmed().split(QLatin1Char('\t'));
    const qsizetype fileColumn = header.indexOf(QStringLiteral("file"));
    const qsizetype referenceColumn = header.indexOf(QStringLiteral("reference"));
    while (!manifest.atEnd()) {
        const QStringList fields = QString::fromUtf8(manifest.readLine()).trimmed().split(QLatin1Char('\t'));
        if (fileColumn >= 0 && referenceColumn >= 0 && fields.size() > std::max(fileColumn, referenceColumn))
            references[fields[fileColumn]] = fields[referenceColumn];
    }
    return references;
}

bool isReferenceOrNote(const QString& name)
{
    return name.contains(QLatin1String(".ref.")) || name.endsWith(QLatin1String(".md"))
        || name.endsWith(QLatin1String(".tsv"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QSize screen(1920, 1080);
    if (args.size() >= 2 && args[0] == QLatin1String("--screen")) {
        const QStringList wh = args[1].split(QLatin1Char('x'));
        if (wh.size() == 2)
            screen = QSize(wh[0].toInt(), wh[1].toInt());
        args = args.mid(2);
    }
    if (args.size() != 2 || screen.isEmpty()) {
        std::fprintf(stderr, "usage: kaldrino-draw-folder [--screen WxH] FOLDER OUT\n");
        return 2;
    }
    const QDir folder(args[0]);
    QDir().mkpath(args[1]);
    const QDir out(args[1]);
    const std::map<QString, QString> references = manifestReferences(folder);

    QTextStream print(stdout);
    print << "file\toutcome\tshown\tssim\tdifference\tms\n";
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        if (isReferenceOrNote(name))
            continue;
        QString reference;
        if (const auto found = references.find(name); found != references.end())
            reference = folder.filePath(found->second);
        for (const char* suffix : { ".ref.png", ".ref.jpg" }) {
            if (reference.isEmpty() && folder.exists(name + QLatin1String(suffix)))
                reference = folder.filePath(name + QLatin1String(suffix));
        }
        const QImage expected(reference);
        // An opaque reference was drawn on a white page: the comparison
        // draws on white too.
        const QColor ground = !expected.isNull() && !expected.hasAlphaChannel() ? Qt::white : Qt::black;

        QString outcome = QStringLiteral("ok");
        QString shown = QStringLiteral("-"), ssim = QStringLiteral("-"), difference = QStringLiteral("-");
        QElapsedTimer timer;
        timer.start();
        try {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes)
                throw PictureError("Impossible d'ouvrir le fichier " + name.toStdString());
            // As a new picture is shown: upright, as its orientation tag says.
            const PicturePtr picture = LoadPicture(file.readAll(), name, kOrientationFromFile);
            const QSize natural = picture->naturalSize();
            const QSize fitted
                = FitPicture(natural.width(), natural.height(), screen.width(), screen.height());
            shown = QStringLiteral("%1x%2").arg(fitted.width()).arg(fitted.height());
            const QSize size = expected.isNull() ? fitted : expected.size();
            QImage drawing(size, QImage::Format_RGB32);
            drawing.fill(ground);
            {
                QPainter painter(&drawing);
                picture->draw(painter, drawing.rect());
            }
            drawing.save(out.filePath(name + QStringLiteral(".png")));
            if (!expected.isNull()) {
                const QImage wanted = onGround(expected, ground);
                wanted.save(out.filePath(name + QStringLiteral(".ref.png")));
                ssim = QString::number(similarity(drawing, wanted), 'f', 3);
                difference = QString::number(meanDifference(drawing, wanted), 'f', 1);
            }
        } catch (const std::exception& error) {
            outcome = QString::fromUtf8(error.what());
        }
        const qint64 ms = timer.elapsed();
        print << name << '\t' << outcome << '\t' << shown << '\t' << ssim << '\t' << difference << '\t' << ms
              << '\n';
        print.flush();
    }
    return 0;
}
