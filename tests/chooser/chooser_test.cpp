/*
 * Exercises the picture chooser through the real Qt file dialog and its side preview panel.
 * ChooserTest fills a temporary folder. Its tests use whenModal to queue work that runs inside the
 * dialog's modal loop: reading the file model through the dialog's proxy, selecting or typing
 * files, and recording what it saw for checks after Execute returns. A child-process test reruns a
 * disabled chooser test under a fresh home to show that no configuration files are left. PanelTest
 * drives TPicturePanel on its own: its layout, its captions after a selection, where and how large
 * the picture is painted, and the preview window it opens.
 */
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QScreen>
#include <QSizeGrip>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "bitmapfile.h"
#include "exifjpeg.h"
#include "filetestutil.h"
#include "pictures/picture.h"
#include "secret/chooser/picturechooser.h"
#include "secret/chooser/picturechooserpanel.h"
#include "secret/chooser/previewform.h"
#include "secret/picturefile.h"
#include "shell/titlebar.h"
#include "shell/windowframe.h"
#include "tempdir.h"

namespace {

// The combo box entries in order; the tests index them from 0, so 3 is the bitmap entry and 7 the
// PNG one.
const QStringList kDescriptions {
    QStringLiteral("Tout (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.png)"),
    QStringLiteral("Fichier image JPEG (*.jpg)"),
    QStringLiteral("Fichier image JPEG (*.jpeg)"),
    QStringLiteral("Bitmaps (*.bmp)"),
    QStringLiteral("Icônes (*.ico)"),
    QStringLiteral("MétaFichiers améliorés (*.emf)"),
    QStringLiteral("MetaFichiers (*.wmf)"),
    QStringLiteral("Fichier image PNG (*.png)"),
};

// Runs action inside the modal loop once a modal window satisfying pick is up.
void whenModal(std::function<bool(QWidget*)> pick, std::function<void(QWidget*)> action)
{
    // A zero timer runs only once control is back in an event loop, here the modal loop started by
    // Execute or by a click.
    QTimer::singleShot(0, qApp, [pick, action] {
        QWidget* modal = nullptr;
        // qWaitFor keeps processing events while it polls, so the dialog stays live; if no
        // matching visible window turns up within five seconds, action is not run.
        if (QTest::qWaitFor(
                [&] {
                    modal = QApplication::activeModalWidget();
                    return modal && modal->isVisible() && pick(modal);
                },
                5000))
            action(modal);
    });
}

class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A decodable 640x480 bitmap, a .JPG whose bytes are not a picture, a text file the
        // filters hide, a bitmap that cannot be decoded, and a subfolder used to tell when the
        // listing is complete.
        writeBitmap(folder.file("landscape.bmp"), 640, 480, Qt::red);
        ASSERT_TRUE(writeBytes(folder.file("PHOTO.JPG"), "not even a JPEG"));
        ASSERT_TRUE(writeBytes(folder.file("notes.txt"), "text"));
        ASSERT_TRUE(writeBytes(folder.file("damaged.bmp"), "BM garbage"));
        QDir(folder.path()).mkdir("sub");
        chooser.InitialDir = folder.path();
    }

    QFileDialog* dialog() const { return chooser.fileDialog(); }
    TPicturePanel* panel() const { return chooser.picturePanel(); }

    // The names the file list offers, once the folder has been read.
    QStringList offered() const
    {
        // Reads the names from the proxy the view shows, so filtering is reflected; sorting makes
        // the result independent of the model's order.
        auto* files = dialog()->findChild<QFileSystemModel*>();
        QAbstractProxyModel* shown = dialog()->proxyModel();
        // folder.path() ends with a separator, which is chopped so the model finds the folder's
        // own index.
        const QModelIndex root = shown->mapFromSource(files->index(folder.path().chopped(1)));
        QStringList names;
        for (int row = 0; row < shown->rowCount(root); ++row)
            names.append(shown->index(row, 0, root).data().toString());
        names.sort();
        return names;
    }

    void waitForListing() const
    {
        // QFileSystemModel fills in the background; the subfolder stays listed under every filter,
        // so its presence marks a finished listing.
        EXPECT_TRUE(QTest::qWaitFor([this] { return offered().contains("sub"); }, 5000));
    }

    // Makes path the current item of the file list, as a click would.
    void select(const QString& path) const
    {
        auto* files = dialog()->findChild<QFileSystemModel*>();
        auto* list = dialog()->findChild<QListView*>(QStringLiteral("listView"));
        QModelIndex index;
        // The file has no proxy index until the model has read it, so the lookup is retried.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                index = dialog()->proxyModel()->mapFromSource(files->index(path));
                return index.isValid();
            },
            5000));
        list->setCurrentIndex(index);
    }

    void acceptTyped(const QString& text) const
    {
        auto* name = dialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        name->setText(text);
        // Return in the file-name box accepts the dialog as a user's typing would.
        QTest::keyClick(name, Qt::Key_Return);
    }

    static bool isChooser(QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }

    // Members are destroyed in reverse order, so the chooser goes before the owner it was given
    // and before the folder it lists.
    TestFolder folder;
    QWidget owner;
    TOpenPictureDialog chooser { &owner };
};

TEST_F(ChooserTest, FilterHasTheEightEntries)
{
    // Filter pairs each description with its patterns, separated by '|'; filterPatterns counts
    // entries from 1, so 1 is the catch-all entry and 8 the PNG one.
    EXPECT_EQ(chooser.Filter,
        QStringLiteral(
            "Tout (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.png)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.png|"
            "Fichier image JPEG (*.jpg)|*.jpg|Fichier image JPEG (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
            "Icônes (*.ico)|*.ico|MétaFichiers améliorés (*.emf)|*.emf|MetaFichiers (*.wmf)|*.wmf|"
            "Fichier image PNG (*.png)|*.png"));
    EXPECT_EQ(chooser.filterDescriptions(), kDescriptions);
    EXPECT_EQ(chooser.filterPatterns(1),
        QStringList({ "*.jpg", "*.jpeg", "*.bmp", "*.ico", "*.emf", "*.wmf", "*.png" }));
    EXPECT_EQ(chooser.filterPatterns(7), QStringList({ "*.wmf" }));
    EXPECT_EQ(chooser.filterPatterns(8), QStringList({ "*.png" }));
    EXPECT_EQ(chooser.Title, QStringLiteral("Choix d'une image"));
}

// Drives the real file dialog: its title and filters, the preview panel on
// a selection, a path typed into its file-name box, then a second opening
// that remembers the file and the filter entry.
TEST_F(ChooserTest, RealDialogPreviewsAndReturnsTheTypedFile)
{
    struct Seen {
        QString title;
        QStringList filters;
        QString currentFilter;
        QString firstCaption;
        bool firstButton = true;
        QStringList offered;
        QString caption;
        bool button = false;
        QString damagedCaption;
        bool damagedButton = true;
        QStringList bitmapsOnly;
        QRect panel;
        QRect list;
    } seen;

    // Everything is read while the dialog is up and stored in seen, because the checks come after
    // Execute returns.
    whenModal(isChooser, [&](QWidget*) {
        auto* combo = dialog()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        seen.title = dialog()->windowTitle();
        for (int i = 0; i < combo->count(); ++i)
            seen.filters.append(combo->itemText(i));
        seen.currentFilter = combo->currentText();
        // Before any selection, the caption is empty and preview is disabled.
        seen.firstCaption = panel()->PictureLabel->text();
        seen.firstButton = panel()->PreviewButton->isEnabled();
        waitForListing();
        seen.offered = offered();

        // A decodable bitmap gives its size as the caption and enables preview; the damaged one
        // falls back to 'Image :' and disables it.
        select(folder.file("landscape.bmp"));
        seen.caption = panel()->PictureLabel->text();
        seen.button = panel()->PreviewButton->isEnabled();
        seen.panel = panel()->geometry();
        seen.list = dialog()->findChild<QListView*>(QStringLiteral("listView"))->geometry();

        select(folder.file("damaged.bmp"));
        seen.damagedCaption = panel()->PictureLabel->text();
        seen.damagedButton = panel()->PreviewButton->isEnabled();

        // The user picks "Bitmaps (*.bmp)".
        combo->setCurrentIndex(3);
        // setCurrentIndex alone does not emit the user-activation signals the dialog listens to,
        // so they are emitted here.
        emit combo->activated(3);
        emit combo->textActivated(combo->currentText());
        // Gives the dialog time to apply the new filter before the listing is read.
        QTest::qWait(50);
        seen.bitmapsOnly = offered();

        acceptTyped(folder.file("landscape.bmp"));
    });

    ASSERT_TRUE(chooser.Execute());
    EXPECT_EQ(chooser.FileName, folder.file("landscape.bmp"));
    // The bitmap entry chosen at combo index 3 is stored as FilterIndex 4, counted from 1.
    EXPECT_EQ(chooser.FilterIndex, 4);

    EXPECT_EQ(seen.title, QStringLiteral("Choix d'une image"));
    EXPECT_EQ(seen.filters, kDescriptions);
    EXPECT_EQ(seen.currentFilter, kDescriptions[0]);
    EXPECT_EQ(seen.firstCaption, QString());
    EXPECT_FALSE(seen.firstButton);
    // PHOTO.JPG is offered even though its contents are not JPEG and its extension is upper case;
    // notes.txt is filtered out.
    EXPECT_EQ(seen.offered, QStringList({ "PHOTO.JPG", "damaged.bmp", "landscape.bmp", "sub" }));
    EXPECT_EQ(seen.caption, QStringLiteral(" (640x480)"));
    EXPECT_TRUE(seen.button);
    EXPECT_EQ(seen.damagedCaption, QStringLiteral("Image :"));
    EXPECT_FALSE(seen.damagedButton);
    EXPECT_EQ(seen.bitmapsOnly, QStringList({ "damaged.bmp", "landscape.bmp", "sub" }));
    EXPECT_GE(seen.panel.left(), seen.list.right()) << "the panel lies right of the file list";
    EXPECT_FALSE(dialog()->testOption(QFileDialog::ReadOnly));
    EXPECT_EQ(dialog()->fileMode(), QFileDialog::ExistingFile);

    // Second opening: the filter entry and the file name come back; a cancel
    // changes neither.
    QString offeredName, offeredFolder, currentFilter;
    // The second opening only reads the restored state, then cancels with Escape.
    whenModal(isChooser, [&](QWidget*) {
        offeredName = dialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        offeredFolder = dialog()->directory().absolutePath();
        currentFilter = dialog()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
        QTest::keyClick(dialog(), Qt::Key_Escape);
    });

    EXPECT_FALSE(chooser.Execute());
    // The name shows bare once the dialog has listed its folder, in full
    // before: either way it names the same file.
    EXPECT_EQ(QDir(offeredFolder).absoluteFilePath(offeredName), folder.file("landscape.bmp"));
    // The combo comes back on the bitmap entry last used.
    EXPECT_EQ(currentFilter, kDescriptions[3]);
    EXPECT_EQ(chooser.FileName, folder.file("landscape.bmp"));
    EXPECT_EQ(chooser.FilterIndex, 4);
}

TEST_F(ChooserTest, RealDialogOffersAndPreviewsPngPictures)
{
    // Copied under an upper-case extension to show that PNG matching ignores case.
    folder.copyFixture("picture.png", "Vacances.PNG");
    QStringList all, pngOnly;
    QString caption;
    whenModal(isChooser, [&](QWidget*) {
        waitForListing();
        all = offered();
        select(folder.file("Vacances.PNG"));
        caption = panel()->PictureLabel->text();
        auto* combo = dialog()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // Index 7 is the PNG entry; the subfolder stays listed after filtering.
        combo->setCurrentIndex(7);
        emit combo->activated(7);
        emit combo->textActivated(combo->currentText());
        QTest::qWait(50);
        pngOnly = offered();
        QTest::keyClick(dialog(), Qt::Key_Escape);
    });

    EXPECT_FALSE(chooser.Execute());
    EXPECT_EQ(all, QStringList({ "PHOTO.JPG", "Vacances.PNG", "damaged.bmp", "landscape.bmp", "sub" }));
    EXPECT_EQ(caption, QStringLiteral(" (64x48)"));
    EXPECT_EQ(pngOnly, QStringList({ "Vacances.PNG", "sub" }));
}

TEST_F(ChooserTest, RealDialogRefusesAMissingFile)
{
    bool stillOpen = false;
    whenModal(isChooser, [&](QWidget*) {
        // Qt's own message box about the missing file is answered first.
        whenModal([](QWidget* w) { return !isChooser(w); },
            [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        // The message-box handler is queued before typing because the box runs its own modal loop
        // during acceptTyped, and the zero timer fires there.
        acceptTyped(folder.file("missing.bmp"));
        QTest::qWait(50);
        // The dialog still being visible after the box is answered means the missing file was
        // refused.
        stillOpen = dialog()->isVisible();
        QTest::keyClick(dialog(), Qt::Key_Escape);
    });

    EXPECT_FALSE(chooser.Execute());
    EXPECT_TRUE(stillOpen);
    // FileName stays empty after a refused file and a cancel.
    EXPECT_TRUE(chooser.FileName.isEmpty());
}

// --- what the chooser leaves behind -----------------------------------------

// Run by the test below, in a process of its own whose home is a fresh
// folder: a file chosen in the real dialog, which is then destroyed (Qt's
// dialog saves its state, the folders visited included, as it goes).
TEST_F(ChooserTest, DISABLED_ChooseAFileInAFreshHome)
{
    // Skipped in normal runs; the test below runs it with disabled tests enabled.
    whenModal(isChooser, [&](QWidget*) {
        waitForListing();
        acceptTyped(folder.file("landscape.bmp"));
    });
    // Execute returning true shows that a file was really chosen before the chooser is destroyed
    // with the fixture.
    ASSERT_TRUE(chooser.Execute());
}

// Qt would write the folders of the user's pictures into
// ~/.config/QtProject.conf, which other users may read.
TEST(ChooserTraces, NothingIsWrittenInTheUsersConfigurationFolders)
{
    TestFolder home;
    const QString config = home.file(QStringLiteral(".config"));
    const QString xdgConfig = home.file(QStringLiteral("xdg-config"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both the home and the XDG configuration folder point into the temporary folder, so each
    // place checked below is fresh.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), xdgConfig);
    child.setProcessEnvironment(env);
    // Merged channels put the child's error output into the log shown on failure.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this same test binary with only the disabled chooser test selected.
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=ChooserTest.DISABLED_ChooseAFileInAFreshHome") });
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string output = child.readAll().toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output;
    // A zero exit would also follow a filter that matched nothing; the PASSED line proves the test
    // ran.
    ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;

    for (const QString& folder : { config, xdgConfig }) {
        QStringList written;
        // Hidden entries and subfolders are included, so a dotted settings file anywhere below is
        // found.
        QDirIterator files(
            folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (files.hasNext())
            written << files.next();
        EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
    }
}

// --- the side panel on its own ----------------------------------------------

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed size makes the layout geometries checked below exact.
        panel.resize(168, 200);
        panel.show();
    }

    // The drawing area as painted.
    QImage painted() { return panel.PaintBox->grab().toImage(); }

    TestFolder folder;
    TPicturePanel panel;
};

TEST_F(PanelTest, PartsAreLaidOutInsideTheBorder)
{
    // The 168-pixel width less a 6-pixel border on each side leaves 156. The button sits 2 pixels
    // inside the label's right end, at 6 + 156 - 2 - 23 = 137. The paint panel starts below the
    // 23-pixel label at 29 and runs to 6 pixels above the bottom: 200 - 29 - 6 = 165.
    EXPECT_EQ(panel.PictureLabel->geometry(), QRect(6, 6, 156, 23));
    EXPECT_EQ(panel.PreviewButton->geometry(), QRect(6 + 156 - 2 - 23, 7, 23, 22));
    EXPECT_EQ(panel.PaintPanel->geometry(), QRect(6, 29, 156, 165));
    // The drawing area fills the panel's inside, with its frame excluded.
    EXPECT_EQ(panel.PaintBox->geometry(), panel.PaintPanel->contentsRect());
    EXPECT_EQ(panel.PreviewButton->toolTip(), QStringLiteral("Prévisualiser"));
    EXPECT_EQ(panel.PreviewButton->iconSize(), QSize(16, 16));
    EXPECT_FALSE(panel.PreviewButton->icon().pixmap(16, 16).isNull());
}

TEST_F(PanelTest, SelectionLoadsOrClearsThePreview)
{
    writeBitmap(folder.file("small.bmp"), 100, 50, Qt::red);
    ASSERT_TRUE(writeBytes(folder.file("photo.png"), "png"));
    struct {
        QString path;
        QString caption;
        bool loaded;
    } cases[] = {
        { folder.file("small.bmp"), QStringLiteral(" (100x50)"), true },
        { folder.file("photo.png"), QStringLiteral("Image :"), false }, // not a PNG inside
        { folder.copyFixture("picture.png"), QStringLiteral(" (64x48)"), true },
        { folder.path(), QStringLiteral("Image :"), false }, // a folder
        { folder.file("absent.bmp"), QStringLiteral("Image :"), false },
    };
    for (const auto& c : cases) {
        // Each selection replaces the previous state: a failed load resets the caption to 'Image
        // :', disables preview and leaves no picture.
        panel.SelectionChanged(c.path);
        EXPECT_EQ(panel.PictureLabel->text(), c.caption) << c.path.toStdString();
        EXPECT_EQ(panel.PreviewButton->isEnabled(), c.loaded) << c.path.toStdString();
        EXPECT_EQ(panel.picture() != nullptr, c.loaded) << c.path.toStdString();
    }
}

// A phone's photograph is previewed upright, as a new secret shows it:
// stored 120 x 90, red, green / blue, white; upright blue, red / white,
// green.
TEST_F(PanelTest, APhotographIsPreviewedUpright)
{
    QFile file(folder.file("phone.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Orientation 6 is written into the EXIF block; the caption gives the upright size, with the
    // sides swapped.
    file.write(withExifOrientation(quadrantsJpeg(QSize(120, 90)), 6));
    file.close();
    panel.SelectionChanged(file.fileName());
    EXPECT_EQ(panel.PictureLabel->text(), QStringLiteral(" (90x120)"));

    const QImage image = painted();
    const QSize area = panel.PaintBox->size();
    // The upright 90x120 picture is expected to be drawn at natural size, centred in the area.
    const QPoint topLeft((area.width() - 90) / 2, (area.height() - 120) / 2);
    // JPEG compression shifts colours, so each channel only needs to be within 40 of the expected
    // one.
    const auto near = [&](QPoint at, QColor colour) {
        const QColor c = image.pixelColor(at);
        return std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
            && std::abs(c.blue() - colour.blue()) < 40;
    };
    EXPECT_TRUE(near(topLeft + QPoint(10, 10), Qt::blue));
    EXPECT_TRUE(near(topLeft + QPoint(80, 10), Qt::red));
    EXPECT_TRUE(near(topLeft + QPoint(80, 110), Qt::green));
}

TEST_F(PanelTest, DrawsThePictureWhereThePreviewRectSays)
{
    writeBitmap(folder.file("small.bmp"), 100, 50, Qt::red);
    writeBitmap(folder.file("wide.bmp"), 1000, 500, Qt::blue);
    const QSize area = panel.PaintBox->size();

    // A picture smaller than the area is drawn unscaled and centred: its corner pixels are red and
    // the pixels just outside them are not.
    panel.SelectionChanged(folder.file("small.bmp"));
    QImage image = painted();
    const QPoint topLeft((area.width() - 100) / 2, (area.height() - 50) / 2);
    EXPECT_EQ(image.pixelColor(topLeft), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(topLeft + QPoint(99, 49)), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(topLeft - QPoint(1, 1)), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(topLeft + QPoint(100, 50)), QColor(Qt::red));

    panel.SelectionChanged(folder.file("wide.bmp"));
    image = painted();
    // A wider picture is scaled to the area's width and drawn from the top-left. Adding 500 rounds
    // to nearest, so a 150-wide area gives (75000 + 500) / 1000 = 75 rows.
    const int height = (500 * area.width() + 500) / 1000;
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(area.width() - 1, height - 1), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(0, height), QColor(Qt::blue));

    // Emptied: "(vide)" centred on the area's colour, nothing of the picture.
    panel.ClearPicture();
    image = painted();
    EXPECT_NE(image.pixelColor(0, 0), QColor(Qt::blue));
    // After clearing, the top-left pixel is no longer blue, and any pixel darker than grey 100 on
    // the middle row shows that text was drawn.
    bool dark = false;
    for (int x = 0; x < area.width(); ++x)
        dark = dark || qGray(image.pixel(x, area.height() / 2)) < 100;
    EXPECT_TRUE(dark) << "a text across the middle";
}

TEST_F(PanelTest, SquareAndPortraitPicturesShowWhole)
{
    // The panel as large as the chooser makes it: far taller than wide.
    panel.resize(152, 351);
    // Resized to 152x351 so the area is taller than wide; the cases then cover fits limited by
    // width and fits limited by height.
    const QSize area = panel.PaintBox->size();
    ASSERT_LT(area.width(), area.height());
    struct {
        const char* name;
        QSize picture;
        QSize shown; // the limiting side fills the area
    } cases[] = {
        { "square", { 1000, 1000 }, { area.width(), area.width() } },
        { "portrait", { 600, 900 }, { area.width(), (900 * area.width() + 300) / 600 } },
        { "tall", { 200, 1000 }, { (200 * area.height() + 500) / 1000, area.height() } },
    };
    // Adding half the denominator before dividing rounds to nearest: a 340-high area gives the
    // tall picture (68000 + 500) / 1000 = 68 columns.
    for (const auto& c : cases) {
        const QString path = folder.file(QString::fromUtf8(c.name) + ".bmp");
        writeBitmap(path, c.picture.width(), c.picture.height(), Qt::blue);
        panel.SelectionChanged(path);
        const QImage image = painted();
        const QSize& shown = c.shown;
        ASSERT_LE(shown.width(), area.width()) << c.name;
        ASSERT_LE(shown.height(), area.height()) << c.name;
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue)) << c.name;
        EXPECT_EQ(image.pixelColor(shown.width() - 1, shown.height() - 1), QColor(Qt::blue)) << c.name;
        // The edge check applies only on a side where the picture falls short of the area.
        if (shown.width() < area.width()) {
            EXPECT_NE(image.pixelColor(shown.width(), 0), QColor(Qt::blue)) << c.name;
        }
        if (shown.height() < area.height()) {
            EXPECT_NE(image.pixelColor(0, shown.height()), QColor(Qt::blue)) << c.name;
        }
    }
}

TEST_F(PanelTest, PreviewWindowShowsThePictureAtNaturalSize)
{
    writeBitmap(folder.file("small.bmp"), 100, 50, Qt::red);
    panel.SelectionChanged(folder.file("small.bmp"));
    QSize imageSize;
    QString caption;
    bool closedByEscape = false;
    // The preview opens as a modal window, so it is inspected from inside its loop.
    whenModal([](QWidget* w) { return qobject_cast<TPreviewForm*>(w) != nullptr; },
        [&](QWidget* w) {
            auto* form = static_cast<TPreviewForm*>(w);
            caption = form->windowTitle();
            imageSize = form->Image->size();
            QTest::keyClick(form, Qt::Key_Escape);
            // Read right after Escape, while still in the modal loop, to see that the key closed
            // the window.
            closedByEscape = !form->isVisible();
        });

    QTest::mouseClick(panel.PreviewButton, Qt::LeftButton);

    EXPECT_EQ(caption, QStringLiteral("Prévisualiser"));
    EXPECT_EQ(imageSize, QSize(100, 50));
    EXPECT_TRUE(closedByEscape);
}

// Where the window carries our own title bar (Wayland), the picture still
// shows first at its natural size, and the window can be closed and resized.
TEST_F(PanelTest, PreviewWindowWithOurOwnTitleBarKeepsTheNaturalSize)
{
    writeBitmap(folder.file("small.bmp"), 100, 50, Qt::red);
    const PicturePtr picture = LoadPictureFile(folder.file("small.bmp"));
    const TPreviewForm plain(picture);
    // Forced only while the framed form is built, then reset so other windows are built normally.
    WindowFrame::forceForTesting(true);
    TPreviewForm framed(picture);
    WindowFrame::forceForTesting(false);
    const WindowFrame* frame = WindowFrame::of(framed);
    ASSERT_NE(frame, nullptr);

    EXPECT_TRUE(framed.windowFlags() & Qt::FramelessWindowHint);
    // The client area inside the frame has the plain window's size, so the frame is added around
    // the picture rather than taken from it.
    EXPECT_EQ(WindowFrame::clientArea(framed).size(), plain.size());
    EXPECT_NE(frame->titleBar()->closeButton(), nullptr);
    EXPECT_NE(framed.findChild<QSizeGrip*>(), nullptr);
    framed.show();
    // The image size is checked again once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed));
    EXPECT_EQ(framed.Image->size(), QSize(100, 50));
}

TEST_F(PanelTest, PreviewWindowOfALargePictureFitsOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize large(screen.width() * 2, screen.height() * 3 / 2); // 4:3 on an 800 x 600 screen
    writeBitmap(folder.file("large.bmp"), large.width(), large.height(), Qt::red);
    panel.SelectionChanged(folder.file("large.bmp"));
    QRect frame;
    QSize imageSize;
    whenModal([](QWidget* w) { return qobject_cast<TPreviewForm*>(w) != nullptr; },
        [&](QWidget* w) {
            auto* form = static_cast<TPreviewForm*>(w);
            frame = form->frameGeometry();
            imageSize = form->Image->size();
            QTest::keyClick(form, Qt::Key_Escape);
        });

    QTest::mouseClick(panel.PreviewButton, Qt::LeftButton);

    // The whole window, frame included, must lie within the screen's available area.
    EXPECT_TRUE(screen.contains(frame))
        << "window " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    ASSERT_GT(imageSize.height(), 0);
    // One pixel of rounding in the height changes the ratio by about 1/height, hence the tolerance
    // below.
    EXPECT_LT(imageSize.width(), large.width());
    // Shrunk in proportion, within a pixel of rounding.
    EXPECT_NEAR(double(imageSize.width()) / imageSize.height(), double(large.width()) / large.height(),
        1.0 / imageSize.height() + 0.01);
}

TEST_F(PanelTest, DoubleClickOpensThePreviewEvenWhenEmpty)
{
    bool opened = false;
    QSize size;
    whenModal([](QWidget* w) { return qobject_cast<TPreviewForm*>(w) != nullptr; },
        [&](QWidget* w) {
            opened = true;
            size = w->size();
            QTest::keyClick(w, Qt::Key_Escape);
        });

    // A double-click on the drawing area opens the preview even with nothing loaded, at a 320x240
    // size.
    QTest::mouseDClick(panel.PaintBox, Qt::LeftButton);

    EXPECT_TRUE(opened);
    EXPECT_EQ(size, QSize(320, 240));
}

} // namespace
