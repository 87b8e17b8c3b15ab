// A photograph taken with a phone held upright: its pixels stored lying on
// their side, its EXIF tag saying how they stand. A new secret shows it
// upright and keeps that; a secret recorded before orientations were kept
// goes on showing it as stored, and opens as it did.

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include "exifjpeg.h"
#include "printers.h"
#include "wholeprogram.h"

namespace {

using namespace captions;

const QString kPhotoName = QStringLiteral("Telephone.jpg");
const QSize kDisplay(1024, 768);
// Stored 1200 x 900; upright 900 x 1200, fitted to 576 x 768 and centred.
const QSize kStored(1200, 900);
const QRect kShownUpright(224, 0, 576, 768);
const QRect kShownAsStored(0, 0, 1024, 768);

class PhonePhoto : public WholeProgram {
protected:
    QString makePhoto(const QString& folder) const
    {
        QFile file(folder + kPhotoName);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(withExifOrientation(quadrantsJpeg(kStored), 6)) <= 0)
            throw E2eFailure("cannot write the photograph");
        return file.fileName();
    }

    // The colours the click-secret screen shows near the corners of where
    // the picture lies (top left, top right, bottom left, bottom right),
    // each the nearest pure colour, once the picture is drawn.
    std::vector<QColor> cornersShown(const QRect& picture, const QString& step)
    {
        display().waitForWindowAt(pid(), QRect(QPoint(0, 0), display().size()));
        const QString path = appDir() + step + QStringLiteral(".png");
        QElapsedTimer clock;
        clock.start();
        std::vector<QColor> corners;
        do {
            QThread::msleep(200);
            display().screenshot(path);
            const QImage screen(path);
            corners.clear();
            const int inset = 40;
            for (const QPoint at : { picture.topLeft() + QPoint(inset, inset),
                     picture.topRight() + QPoint(-inset, inset), picture.bottomLeft() + QPoint(inset, -inset),
                     picture.bottomRight() + QPoint(-inset, -inset) }) {
                const QColor c = screen.pixelColor(at);
                corners.emplace_back(
                    c.red() > 128 ? 255 : 0, c.green() > 128 ? 255 : 0, c.blue() > 128 ? 255 : 0);
            }
        } while (corners[0] == QColor(Qt::black) && clock.elapsed() < 10000);
        QFile::remove(path);
        shot(step + QStringLiteral("-shown"));
        return corners;
    }

    void expectTheTableOpens(const QString& step)
    {
        const QString table = display().waitForWindow(kTable);
        shot(step + QStringLiteral("-table"));
        display().clickIn(table, tablewindow::kClose);
        expectProgramEnds();
    }
};

const std::vector<QColor> kUpright { Qt::blue, Qt::red, Qt::white, Qt::green };
const std::vector<QColor> kAsStored { Qt::red, Qt::green, Qt::blue, Qt::white };

TEST_F(PhonePhoto, ANewSecretShowsItUprightAndOpensWithIt)
{
    startDisplay(kDisplay);
    const QString photo = makePhoto(picturesDir());
    const std::vector<QPoint> clicks { { 300, 100 }, { 700, 650 }, { 500, 400 }, { 260, 700 } };
    startProgram();
    const QString table = setUpSecret(photo, clicks);
    display().clickIn(table, tablewindow::kClose);
    expectProgramEnds();

    const VaultContents recorded = readVault(vaultFile());
    EXPECT_EQ(recorded.orientation, std::optional<int>(6));
    EXPECT_EQ(recorded.recordedSize, std::optional<QSize>(kShownUpright.size()));
    ASSERT_EQ(recorded.clicks.size(), clicks.size());
    EXPECT_EQ(recorded.clicks[0], clicks[0] - kShownUpright.topLeft());
    EXPECT_TRUE(recorded.oddities.isEmpty()) << recorded.oddities.join(QStringLiteral("; ")).toStdString();

    startProgram();
    answerMessage(kInformation, QStringLiteral("verify-message"));
    EXPECT_EQ(cornersShown(kShownUpright, QStringLiteral("verify")), kUpright);
    clickSecret(clicks, QStringLiteral("verify"));
    expectTheTableOpens(QStringLiteral("verify"));
}

TEST_F(PhonePhoto, AnOlderSecretShowsItAsStoredAndStillOpens)
{
    startDisplay(kDisplay);
    makePhoto(appDir());
    const std::vector<QPoint> clicks { { 100, 100 }, { 900, 650 }, { 512, 384 } };
    seedVault(vaultFile(), kPhotoName, picturesDir(), clicks,
        { { QStringLiteral("banque"), QStringLiteral("s3cr3t") } });

    startProgram();
    answerMessage(kInformation, QStringLiteral("verify-message"));
    EXPECT_EQ(cornersShown(kShownAsStored, QStringLiteral("verify")), kAsStored);
    clickSecret(clicks, QStringLiteral("verify"));
    expectTheTableOpens(QStringLiteral("verify"));
    EXPECT_EQ(readVault(vaultFile()).orientation, std::nullopt);
}

} // namespace
