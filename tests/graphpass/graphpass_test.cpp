/*
 * Drives the picture-secret setup dialog (TGraphPass) and its click screen (TShowGraph) through
 * two test seams. The message seam records every box shown and answers it with `answer`. The
 * chooser seam records where the chooser opens and returns `chosen`. Each test arranges pictures
 * and vault entries in a temporary program folder, presses buttons directly or by simulated mouse
 * and keys, and checks button states, messages and the bytes left on disk. Any modal window must
 * be armed with whenShown before the call that opens its loop. The SecretChange and Encryption
 * fixtures add an older stored secret and a saved table, to check that OK changes the vault whole
 * or not at all.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "base/cp1252.h"
#include "base/fileio.h"
#include "base/kaldrinoerror.h"
#include "bitmapfile.h"
#include "exifjpeg.h"
#include "filetestutil.h"
#include "memorytable.h"
#include "secret/chooser/picturechooser.h"
#include "secret/clickverifier.h"
#include "secret/mypicturesfolder.h"
#include "secret/picturebox.h"
#include "secret/recoverycodeform.h"
#include "secret/setupsteps.h"
#include "secret/sgraphpass.h"
#include "secret/sshowgraph.h"
#include "shell/fonts.h"
#include "shell/mainformfields.h"
#include "shell/messagebox.h"
#include "shell/termination.h"
#include "shell/titlebar.h"
#include "shell/windowframe.h"
#include "tempdir.h"
#include "vault/encryptdecrypt.h"
#include "vault/inifile.h"
#include "vault/kdfcalibration.h"
#include "vault/sealedsection.h"
#include "vault/sealedvault.h"
#include "vault/secretstore.h"
#include "vault/tablestore.h"
#include "vault/vaultlayout.h"

namespace {

// Separates a failed copy's opening sentence from its reason in the expected warning text built
// further down.
const QChar CR(13);

// Calls action from inside the modal loop that will show window.
void whenShown(QWidget* window, std::function<void()> action)
{
    // A zero-delay timer runs only once an event loop turns, which is the modal loop the caller
    // opens right after. With window as the context object, Qt drops the call if window is
    // destroyed first.
    QTimer::singleShot(0, window, [window, action] {
        // qWaitFor keeps processing events for up to 5000 ms until window becomes the active modal
        // widget. On timeout the action is skipped, so nothing closes that window.
        if (QTest::qWaitFor([window] { return QApplication::activeModalWidget() == window; }, 5000))
            action();
    });
}

// Each test gets fresh folders, a fresh dialog and screen, and seams that record instead of
// showing.
class GraphPassTest : public ::testing::Test {
protected:
    // The vault path derives from the temporary app folder, so every test starts with no vault
    // file. Every message box and picture chooser is then routed through this fixture.
    void SetUp() override
    {
        fields.AppDir = app.path();
        fields.IniPath = vault::vaultPath(app.path());
        // Messages are kept in the order shown. Each is answered with the current value of answer,
        // so a test sets answer before the action that asks.
        setMessageSeamForTesting([this](const MessageRecord& m) {
            messages.push_back(m);
            return answer;
        });
        // An empty chosen makes the chooser report a cancelled choice. A filled one makes it
        // report that path as picked.
        setChooserSeamForTesting([this](const TOpenPictureDialog& chooser) {
            initialDirs.append(chooser.InitialDir);
            return chosen;
        });
    }

    void TearDown() override
    {
        // Empty seams restore the default display and chooser, so no later call reaches these
        // lambdas, which capture this.
        setMessageSeamForTesting({});
        setChooserSeamForTesting({});
    }

    // Latin-1 maps each byte to one character, so ordering and substring checks see the file's
    // bytes as written.
    QString iniText() const { return QString::fromLatin1(readBytes(fields.IniPath)); }

    // A new TIniFile is opened on each call, so it reads what the last UpdateFile left on disk.
    std::string configEntry(const char* key) const
    {
        TIniFile ini(fields.IniPath);
        return ini.ReadEntry(vault::kConfigSection, key);
    }

    void writeConfig(const char* key, const QString& value)
    {
        TIniFile ini(fields.IniPath);
        // Values go in as cp1252 bytes, the same form configEntry returns and the name test
        // compares against toCp1252.
        ini.WriteEntry(vault::kConfigSection, key, toCp1252(value));
        // The entry reaches the file only here. Without UpdateFile the dialog would read the old
        // vault.
        ini.UpdateFile();
    }

    void writeSecretKey()
    {
        TIniFile ini(fields.IniPath);
        // One encrypted count entry in the secret section is enough for the button checks to treat
        // a secret as present, as the "picture and secret" case shows.
        ini.WriteEntry(vault::SecretSection(), EncryptText("nb"), EncryptText("0"));
        ini.UpdateFile();
    }

    // Records one click through the real screen, as step 2 does.
    void recordClick(QPoint at = QPoint(10, 10))
    {
        // Armed before Button2Click, because that call runs the screen's modal loop and returns
        // only after Escape closes it.
        whenShown(&screen, [this, at] {
            QTest::mouseClick(screen.Image1, Qt::LeftButton, {}, at);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        // The recording explanation this shows first is answered by the message seam, so the
        // screen opens without waiting on a box.
        dialog.Button2Click();
    }

    // The enabled state of Button1, Button2, Button3, Button4, Button6.
    std::vector<bool> enabled() const
    {
        // Same order as the kNoPicture, kPictureNoSecret and kReady patterns below.
        return { dialog.Button1->isEnabled(), dialog.Button2->isEnabled(), dialog.Button3->isEnabled(),
            dialog.Button4->isEnabled(), dialog.Button6->isEnabled() };
    }

    // app holds the vault and the copied pictures. elsewhere holds the sources the chooser
    // returns, so a copy into app can be told apart from its source.
    TestFolder app;
    TestFolder elsewhere;
    MainFormFields fields;
    // Members initialise in declaration order. screen and dialog both take fields, and dialog also
    // takes screen, so both must stay below what they are given.
    TShowGraph screen { fields };
    TGraphPass dialog { fields, screen };
    std::vector<MessageRecord> messages;
    // answer and chosen can be changed between steps. initialDirs gains one entry each time the
    // chooser opens, which several tests count.
    MsgResult answer = MsgResult::Ok;
    std::optional<QString> chosen;
    QStringList initialDirs;
};

// Button1 (Parcourir) and Button6 (Quitter) are always on. A usable picture adds Button2
// (recording). A stored secret on it adds Button3 (test) and Button4 (OK).
const std::vector<bool> kNoPicture { true, false, false, false, true };
const std::vector<bool> kPictureNoSecret { true, true, false, false, true };
const std::vector<bool> kReady { true, true, true, true, true };

// --- window -----------------------------------------------------------------

TEST_F(GraphPassTest, WindowIsAFixedDialogWithoutCloseBox)
{
    EXPECT_EQ(dialog.windowTitle(),
        QStringLiteral("Kaldrino - Code secret visuel pour l'accès à votre liste de mots de passe"));
    // Equal minimum and maximum sizes keep the dialog from being resized.
    EXPECT_EQ(dialog.minimumSize(), QSize(632, 453));
    EXPECT_EQ(dialog.maximumSize(), QSize(632, 453));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // A title but no close button or system menu, so Quitter is the only way out offered.
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    // The dialog's background takes the application's button colour.
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    // No button is default or auto-default, so Enter presses whichever button has focus, as
    // EscapeDoesNothingAndEnterPressesTheFocusedButton checks.
    for (QPushButton* b :
        { dialog.Button1, dialog.Button2, dialog.Button3, dialog.Button4, dialog.Button6 }) {
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    }
}

// Where the dialog carries our own title bar (Wayland): no button at all,
// the whole caption at the dialog's width, the controls where they are in
// the client area, and a close from the window system is still "Quitter".
TEST_F(GraphPassTest, OurOwnTitleBarHasNoButtonAndTheWholeCaption)
{
    // Forcing is switched on only around the construction of framed, so the fixture's dialog stays
    // unframed and serves as the reference layout below.
    WindowFrame::forceForTesting(true);
    TGraphPass framed { fields, screen };
    WindowFrame::forceForTesting(false);
    const WindowFrame* frame = WindowFrame::of(framed);
    ASSERT_NE(frame, nullptr);

    EXPECT_TRUE(framed.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(frame->titleBar()->findChildren<QAbstractButton*>(), QList<QAbstractButton*>());
    EXPECT_EQ(frame->titleBar()->shownCaption(), framed.windowTitle());

    // The client area keeps the unframed 632 x 453 size, so the frame can only add height above
    // it, which the check on framed.height() confirms.
    const QRect client = WindowFrame::clientArea(framed);
    EXPECT_EQ(client.size(), QSize(632, 453));
    EXPECT_GT(client.top(), frame->titleBar()->geometry().bottom());
    EXPECT_EQ(framed.minimumSize(), framed.maximumSize()) << "the grown size stays fixed";
    EXPECT_GT(framed.height() - 453, frame->titleBar()->height());
    // Every direct child control of the unframed dialog must have a twin of the same object name
    // in framed. Shifted back by the client area's top-left, the twin must sit at the same
    // geometry.
    for (QWidget* control : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isWindow())
            continue;
        const auto* twin = framed.findChild<QWidget*>(control->objectName(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(twin, nullptr) << control->objectName().toStdString();
        EXPECT_EQ(twin->geometry().translated(-client.topLeft()), control->geometry())
            << control->objectName().toStdString();
    }

    framed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed));
    // A close from the window system goes through the Quitter confirmation. Answered No, the
    // dialog stays shown.
    answer = MsgResult::No;
    framed.close();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
        QStringLiteral("Voulez-vous vraiment abandonner la configuration et quitter le programme ?"));
    EXPECT_TRUE(framed.isVisible());
}

TEST_F(GraphPassTest, ControlsSitAtTheirPositionsWithTheirTexts)
{
    // Each rectangle is x, y, width, height in the dialog's client coordinates.
    struct {
        QWidget* widget;
        QRect bounds;
    } fixed[] = {
        { dialog.Image1, { 8, 8, 48, 64 } },
        { dialog.Label2, { 72, 16, 553, 41 } },
        { dialog.Bevel2, { 8, 80, 617, 313 } },
        { dialog.Button1, { 40, 138, 545, 25 } },
        { dialog.Button2, { 40, 218, 545, 25 } },
        { dialog.Button3, { 40, 298, 545, 25 } },
        { dialog.Button4, { 234, 408, 75, 25 } },
        { dialog.Button6, { 322, 408, 75, 25 } },
        { dialog.CheckBox1, { 40, 370, 545, 17 } },
    };
    for (const auto& c : fixed)
        EXPECT_EQ(c.widget->geometry(), c.bounds) << c.widget->objectName().toStdString();
    // Label1 keeps its place and width; its height grows to its two lines.
    EXPECT_EQ(dialog.Label1->geometry().topLeft(), QPoint(40, 96));
    EXPECT_EQ(dialog.Label1->width(), 545);
    // Button1 starts at y 138, so the grown Label1 must end above it.
    EXPECT_LT(dialog.Label1->geometry().bottom(), dialog.Button1->y());

    struct {
        QLabel* label;
        QPoint at;
        const char* text;
    } autoSized[] = {
        { dialog.Label3, { 40, 192 },
            "2. Saisie des clics secrets sur l'image (autant de clics que vous voulez)" },
        { dialog.Label4, { 40, 272 }, "3. Test de vos clics secrets" },
        { dialog.Label5, { 40, 336 }, "Si le test n'est pas concluant, repassez à l'étape 2" },
        { dialog.Label6, { 40, 352 },
            "Quand vous êtes bien sûr de savoir refaire les clics, cliquez sur le bouton \"OK\"" },
    };
    // These labels size themselves to their text, so only their position and text are pinned.
    for (const auto& c : autoSized) {
        EXPECT_EQ(c.label->pos(), c.at) << c.text;
        EXPECT_EQ(c.label->text(), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("Parcourir..."));
    EXPECT_EQ(dialog.Button2->text(), QStringLiteral("Procéder à l'enregistrement..."));
    EXPECT_EQ(dialog.Button3->text(), QStringLiteral("Tester..."));
    EXPECT_EQ(dialog.Button4->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.Button6->text(), QStringLiteral("Quitter"));
    // Label2 alone is drawn in pure red.
    EXPECT_EQ(dialog.Label2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    for (QLabel* step : { dialog.Label1, dialog.Label2, dialog.Label3, dialog.Label4 }) {
        EXPECT_EQ(step->font().pixelSize(), 15);
        EXPECT_TRUE(step->font().bold());
    }
    EXPECT_FALSE(dialog.Image1->pixmap().isNull());
    // The icon must keep its transparency.
    EXPECT_TRUE(dialog.Image1->pixmap().toImage().hasAlphaChannel());
}

TEST_F(GraphPassTest, NoTextIsClipped)
{
    // Wrapped labels are measured by the height they need at their own width. Unwrapped ones are
    // measured by their size hint in both directions.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label == dialog.Image1)
            continue;
        const int needed
            = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_LE(needed, label->height()) << label->text().toStdString();
        if (!label->wordWrap()) {
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        }
    }
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        EXPECT_LT(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << b->text().toStdString();
    EXPECT_LE(dialog.CheckBox1->sizeHint().width(), dialog.CheckBox1->width());
    // The check box's hinted height may exceed its 17-pixel height by at most 2.
    EXPECT_LE(dialog.CheckBox1->sizeHint().height(), dialog.CheckBox1->height() + 2);
    EXPECT_EQ(dialog.CheckBox1->text(), QStringLiteral("Chiffrer le tableau avec ce code secret"));
    EXPECT_EQ(dialog.CheckBox1->font(), dialogFont());
}

TEST_F(GraphPassTest, TabOrderRunsThroughTheButtons)
{
    const std::vector<QWidget*> order { dialog.Button1, dialog.Button2, dialog.Button3, dialog.CheckBox1,
        dialog.Button4, dialog.Button6 };
    // For each neighbouring pair, walks the focus chain past widgets Tab does not stop on and
    // expects the next widget in order. Wrapping from Button6 back round is not checked.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus || !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << order[i]->objectName().toStdString();
    }
}

// --- button states ----------------------------------------------------------

TEST_F(GraphPassTest, ButtonStatesFollowTheVaultAndTheFileSystem)
{
    // Each case names what it arranges on disk and the button pattern that must follow.
    struct {
        const char* name;
        std::function<void()> arrange;
        std::vector<bool> expected;
    } cases[] = {
        { "no vault file", [] {}, kNoPicture },
        { "name stored, picture deleted", [this] { writeConfig(vault::kImageKey, "gone.bmp"); }, kNoPicture },
        { "name stored, secret present, picture deleted",
            [this] {
                // A secret without its picture still gives kNoPicture: testing and OK need the
                // picture to exist.
                writeConfig(vault::kImageKey, "gone.bmp");
                writeSecretKey();
            },
            kNoPicture },
        { "name is a folder",
            [this] {
                // A folder bearing the stored name does not count as the picture.
                QDir(app.path()).mkdir("folder.bmp");
                writeConfig(vault::kImageKey, "folder.bmp");
                writeSecretKey();
            },
            kNoPicture },
        { "picture, no secret",
            [this] {
                writeBitmap(app.file("p.bmp"));
                writeConfig(vault::kImageKey, "p.bmp");
            },
            kPictureNoSecret },
        { "picture and secret",
            [this] {
                writeBitmap(app.file("p.bmp"));
                writeConfig(vault::kImageKey, "p.bmp");
                writeSecretKey();
            },
            kReady },
        // As at the gate: a copy named in another case is the same picture,
        // unless two of them make it ambiguous.
        { "picture copied in another case, secret",
            [this] {
                // The stored name differs from the file's only in case. With a single such file it
                // is accepted as the picture.
                writeBitmap(app.file("\u00C9t\u00E9.bmp"));
                writeConfig(vault::kImageKey, "\u00C9T\u00C9.BMP");
                writeSecretKey();
            },
            kReady },
        { "two copies in other cases, secret",
            [this] {
                // Two files match the stored name when case is ignored, so neither is taken and
                // the buttons fall back to kNoPicture.
                writeBitmap(app.file("photo.bmp"));
                writeBitmap(app.file("PHOTO.bmp"));
                writeConfig(vault::kImageKey, "Photo.BMP");
                writeSecretKey();
            },
            kNoPicture },
    };
    for (const auto& c : cases) {
        // Wiping and recreating the app folder removes the vault and pictures of the case before.
        // The dialog is never shown here, so RefreshButtons is called directly.
        QDir(app.path()).removeRecursively();
        QDir().mkpath(app.path());
        c.arrange();
        dialog.RefreshButtons();
        EXPECT_EQ(enabled(), c.expected) << c.name;
    }
}

TEST_F(GraphPassTest, ShowingRefreshesTheButtons)
{
    // The baseline is taken before any file exists, so kReady after show() can only come from a
    // refresh during showing.
    dialog.RefreshButtons();
    ASSERT_EQ(enabled(), kNoPicture);
    writeBitmap(app.file("p.bmp"));
    writeConfig(vault::kImageKey, "p.bmp");
    writeSecretKey();
    dialog.show();
    EXPECT_EQ(enabled(), kReady);
    EXPECT_EQ(dialog.ImageName, QStringLiteral("p.bmp"));
    dialog.hide();
}

// --- Parcourir... -----------------------------------------------------------

// The picture is copied at once; the vault names it, with its folder, only
// with the clicks recorded on it, at OK.
TEST_F(GraphPassTest, ChoosingAPictureCopiesItAndOkStoresFolderThenName)
{
    const QString source = elsewhere.file("photo.bmp");
    writeBitmap(source);
    // The picture comes from outside the program's folder, so the copy into app is observable.
    chosen = source;

    dialog.Button1Click();

    // No folder is stored yet, so the chooser opens once, at the user's pictures folder.
    ASSERT_EQ(initialDirs.size(), 1);
    EXPECT_EQ(initialDirs[0], MyPicturesFolder());
    EXPECT_EQ(dialog.ImageName, QStringLiteral("photo.bmp"));
    EXPECT_EQ(readBytes(app.file("photo.bmp")), readBytes(source));
    // The copy exists while the vault does not: choosing writes the picture only.
    EXPECT_FALSE(QFile::exists(fields.IniPath)) << "nothing is stored before OK";
    EXPECT_EQ(enabled(), kPictureNoSecret);
    EXPECT_TRUE(messages.empty());

    recordClick();
    EXPECT_EQ(enabled(), kReady);
    EXPECT_FALSE(QFile::exists(fields.IniPath)) << "nothing is stored before OK";
    dialog.Button4Click();

    // The stored folder is the one the source came from, written before the name in the file.
    EXPECT_EQ(QString::fromStdString(configEntry(vault::kPictureFolderKey)), elsewhere.path());
    EXPECT_EQ(configEntry(vault::kImageKey), "photo.bmp");
    const QString text = iniText();
    EXPECT_LT(text.indexOf("CheminImagesPerso="), text.indexOf("image=")) << text.toStdString();

    EXPECT_EQ(readBytes(app.file("photo.bmp")), readBytes(source));
    // 0600 leaves the copy readable and writable by its owner only.
    EXPECT_EQ(fileMode(app.file("photo.bmp")), 0600u);
    // Hidden files are listed too, so a leftover temporary file would raise the count above the
    // copy and the vault.
    EXPECT_EQ(QDir(app.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
    EXPECT_TRUE(fields.AccessGranted);
}

TEST_F(GraphPassTest, ChooserOpensAtTheStoredFolderWhileItExists)
{
    // The stored folder exists, so the chooser opens there. chosen is empty, so both openings end
    // as cancels.
    writeConfig(vault::kPictureFolderKey, elsewhere.path());
    dialog.Button1Click();
    EXPECT_EQ(dialog.PictureFolder, elsewhere.path());

    // Appending "deleted/" names a folder that does not exist, so the second opening falls back to
    // the pictures folder.
    writeConfig(vault::kPictureFolderKey, elsewhere.path() + "deleted/");
    dialog.Button1Click();

    ASSERT_EQ(initialDirs.size(), 2);
    EXPECT_EQ(initialDirs[0], elsewhere.path());
    EXPECT_EQ(initialDirs[1], MyPicturesFolder());
}

TEST_F(GraphPassTest, CancellingWritesNothingButRefreshes)
{
    writeBitmap(app.file("p.bmp"));
    writeConfig(vault::kImageKey, "p.bmp");
    dialog.RefreshButtons();
    // The snapshot is taken after the refresh and before the picture goes, so any write by the
    // cancel would show as a change.
    const std::string before = readBytes(fields.IniPath);
    QFile::remove(app.file("p.bmp"));

    dialog.Button1Click(); // chosen is empty: the user cancels

    EXPECT_EQ(readBytes(fields.IniPath), before);
    EXPECT_EQ(enabled(), kNoPicture);
}

TEST_F(GraphPassTest, ChoosingThePictureAlreadyInPlaceLeavesItUntouched)
{
    const QString inPlace = app.file("photo.bmp");
    writeBitmap(inPlace);
    const std::string content = readBytes(inPlace);
    // An atomic replacement would give the path a new inode, so an equal inode shows the file was
    // left in place.
    const ino_t before = fileInode(inPlace);
    chosen = inPlace;

    dialog.Button1Click();
    EXPECT_EQ(enabled(), kPictureNoSecret);
    recordClick();
    dialog.Button4Click();

    EXPECT_EQ(readBytes(inPlace), content);
    EXPECT_EQ(fileInode(inPlace), before) << "the file was replaced";
    // When the source is already in the program's folder, that folder is what gets stored.
    EXPECT_EQ(QString::fromStdString(configEntry(vault::kPictureFolderKey)), app.path());
    EXPECT_EQ(configEntry(vault::kImageKey), "photo.bmp");
    // Still just the picture and the vault: no second copy was made.
    EXPECT_EQ(QDir(app.path()).entryList(QDir::Files).size(), 2);
}

// A file of the program's folder may be the picture the stored secret
// uses: a chosen picture of the same name, in any case, is copied beside
// it, and the copy that OK did not keep goes when the dialog ends.
TEST_F(GraphPassTest, ChoosingAPictureNeverReplacesAFileOfTheFolder)
{
    ASSERT_TRUE(writeBytes(app.file("Photo.BMP"), "old picture"));
    ASSERT_TRUE(writeBytes(app.file("photo (2).bmp"), "another"));
    writeBitmap(elsewhere.file("photo.bmp"));
    chosen = elsewhere.file("photo.bmp");

    dialog.Button1Click();

    // "Photo.BMP" takes "photo.bmp" when case is ignored, and "photo (2).bmp" is taken too, so the
    // copy gets the first free number, 3.
    EXPECT_EQ(dialog.ImageName, QStringLiteral("photo (3).bmp"));
    EXPECT_EQ(readBytes(app.file("photo (3).bmp")), readBytes(elsewhere.file("photo.bmp")));
    EXPECT_EQ(readBytes(app.file("Photo.BMP")), "old picture");
    EXPECT_EQ(readBytes(app.file("photo (2).bmp")), "another");

    // Ending without OK removes the copy nothing names and leaves the older same-named file alone.
    dialog.done(QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(app.file("photo (3).bmp")));
    EXPECT_EQ(readBytes(app.file("Photo.BMP")), "old picture");
}

// --- the copy first, never over the program's own files ----------------------

// The vault names a picture only once its copy has landed: a name without
// its picture would make the next start take the secret for lost.
TEST_F(GraphPassTest, TheCopyLandsBeforeTheVaultNamesIt)
{
    writeBitmap(elsewhere.file("photo.bmp"));
    chosen = elsewhere.file("photo.bmp");
    // What the folder holds as each atomic replacement starts.
    std::vector<std::string> seen;
    // The hook runs at every write step. Returning false injects no failure, so it only looks at
    // the folder each time a temporary file is about to be created.
    base::setWriteFailureForTesting([&](base::WriteStep step) {
        if (step == base::WriteStep::CreateTemp)
            seen.push_back(std::string(QFile::exists(app.file("photo.bmp")) ? "picture" : "no picture")
                + (iniText().contains("image=photo.bmp") ? ", named" : ", not named"));
        return false;
    });

    dialog.Button1Click();
    recordClick();
    dialog.Button4Click();
    base::setWriteFailureForTesting({});

    // Two atomic writes, in this order: the picture's copy first, when it is not there yet, then
    // the vault, when the picture is there but not yet named.
    EXPECT_EQ(seen, (std::vector<std::string> { "no picture, not named", "picture, not named" }));
    EXPECT_EQ(configEntry(vault::kImageKey), "photo.bmp");
    EXPECT_EQ(readBytes(app.file("photo.bmp")), readBytes(elsewhere.file("photo.bmp")));
}

// Whatever stands at the chosen path, a copy that cannot be made changes
// nothing, says why, and the buttons still show the older picture.
TEST_F(GraphPassTest, AFailedCopyChangesNothingAndSaysWhy)
{
    ASSERT_TRUE(writeBytes(app.file("photo.bmp"), "old picture"));
    writeConfig(vault::kPictureFolderKey, app.path());
    writeConfig(vault::kImageKey, "photo.bmp");
    const std::string vaultBefore = readBytes(fields.IniPath);
    // Hidden entries are included, so a leftover temporary file from a failed copy would show.
    const QStringList entriesBefore
        = QDir(app.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // encodeName gives the path as local 8-bit bytes for the POSIX calls below.
    const QByteArray source = QFile::encodeName(elsewhere.file("photo.bmp"));
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* reason;
    } cases[] = {
        { "a pipe", [&] { ::mkfifo(source.constData(), 0600); }, "Ce n'est pas un fichier ordinaire." },
        { "a folder named like a picture", [&] { ::mkdir(source.constData(), 0700); },
            "C'est un dossier, pas un fichier." },
        { "a link to an endless device", [&] { ASSERT_EQ(::symlink("/dev/zero", source.constData()), 0); },
            "Ce n'est pas un fichier ordinaire." },
        { "a file of 3 GiB",
            [&] {
                ASSERT_TRUE(writeBytes(QFile::decodeName(source), "BM"));
                // 3 << 30 bytes is 3 GiB, above the 256 Mo limit the expected reason names.
                // truncate extends the file without writing data.
                ASSERT_EQ(::truncate(source.constData(), off_t(3) << 30), 0); // sparse: no disk used
            },
            "Le fichier dépasse 256 Mo." },
    };
    for (const auto& c : cases) {
        // elsewhere is emptied each round, so the previous case's pipe, folder or link does not
        // stand at the path.
        QDir(elsewhere.path()).removeRecursively();
        QDir().mkpath(elsewhere.path());
        c.arrange();
        chosen = elsewhere.file("photo.bmp");
        messages.clear();

        dialog.Button1Click();

        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].text,
            "Impossible de copier l'image " + elsewhere.file("photo.bmp") + CR + QString::fromUtf8(c.reason))
            << c.what;
        EXPECT_EQ(messages[0].kind, MsgKind::Warning) << c.what;
        EXPECT_EQ(messages[0].buttons, MsgButtons::Ok) << c.what;
        EXPECT_EQ(readBytes(fields.IniPath), vaultBefore) << c.what;
        EXPECT_EQ(readBytes(app.file("photo.bmp")), std::string("old picture")) << c.what;
        EXPECT_EQ(
            QDir(app.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entriesBefore)
            << c.what;
        // "old picture" is still present and named with no secret, hence kPictureNoSecret.
        EXPECT_EQ(enabled(), kPictureNoSecret) << c.what;
    }
}

// A picture that cannot be shown would refuse every later start: it is
// refused before it is copied or named.
TEST_F(GraphPassTest, APictureThatCannotBeShownIsRefusedBeforeItIsCopied)
{
    ASSERT_TRUE(writeBytes(app.file("old.bmp"), "old picture"));
    writeConfig(vault::kImageKey, "old.bmp");
    const std::string vaultBefore = readBytes(fields.IniPath);
    const struct {
        const char* name;
        std::function<void(const QString&)> write;
        const char* reason; // the start of it
    } cases[] = {
        { "photo.jpg", [](const QString& path) { QFile::copy(fixturePath("picture.png"), path); },
            "Erreur JPEG #" },
        { "photo.bmp", [](const QString& path) { writeBytes(path, "BM not a bitmap at all"); },
            "Image bitmap incorrecte" },
        { "empty.bmp", [](const QString& path) { writeBytes(path, ""); }, "Image vide" },
        { "drawing.wmf", [](const QString& path) { writeBytes(path, "not a metafile"); },
            "MetaFichier incorrect" },
        // A name that ends in a blank or stands between quotes has no
        // picture's extension, here nor once stored.
        { "photo.bmp ", [](const QString& path) { writeBitmap(path); },
            "Extension de fichier graphique inconnue" },
        { "'photo'", [](const QString& path) { writeBitmap(path); },
            "Extension de fichier graphique inconnue" },
    };
    // Each case writes its own name, so the sources can stay side by side in elsewhere.
    for (const auto& c : cases) {
        const QString source = elsewhere.file(c.name);
        c.write(source);
        chosen = source;
        messages.clear();

        dialog.Button1Click();

        ASSERT_EQ(messages.size(), 1u) << c.name;
        // Only the start, up to the reason's opening words, and the closing sentence are fixed.
        // Whatever the loader adds between them is not checked.
        const QString start = "L'image " + source + " ne peut pas être affichée (" + c.reason;
        EXPECT_TRUE(messages[0].text.startsWith(start)) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("). Choisissez-en une autre.")))
            << messages[0].text.toStdString();
        EXPECT_EQ(messages[0].kind, MsgKind::Warning) << c.name;
        EXPECT_EQ(readBytes(fields.IniPath), vaultBefore) << c.name;
        // A refused picture leaves no copy in the program's folder.
        EXPECT_FALSE(QFile::exists(app.file(c.name))) << c.name;
    }
}

// A picture named like one of the program's own files would replace it:
// the vault, its lock, the executable... It is refused before anything is
// written or copied.
TEST_F(GraphPassTest, APictureNamedLikeTheProgramsOwnFilesIsRefused)
{
    writeConfig(vault::kImageKey, "photo.bmp");
    // A lock file of arbitrary content, to prove a picture of the same name never overwrites it.
    ASSERT_TRUE(writeBytes(app.file("kaldrino.ini.lock"), "12345\nkaldrino\n"));
    const std::string vaultBefore = readBytes(fields.IniPath);
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The upper-case variants show that the reserved-name check ignores case.
    for (const QString& name :
        { QStringLiteral("kaldrino.ini"), QStringLiteral("Kaldrino.INI"), QStringLiteral("kaldrino.ini.lock"),
            QStringLiteral("kaldrino-guide.html"), executable, executable.toUpper() }) {
        ASSERT_TRUE(writeBytes(elsewhere.file(name), "not a picture"));
        chosen = elsewhere.file(name);
        messages.clear();

        dialog.Button1Click();

        ASSERT_EQ(messages.size(), 1u) << name.toStdString();
        EXPECT_EQ(messages[0].text,
            "Le nom de l'image " + name
                + " est réservé aux fichiers de Kaldrino. Renommez l'image puis choisissez-la de nouveau.");
        EXPECT_EQ(messages[0].kind, MsgKind::Warning);
        EXPECT_EQ(readBytes(fields.IniPath), vaultBefore) << name.toStdString();
        EXPECT_EQ(readBytes(app.file("kaldrino.ini.lock")), std::string("12345\nkaldrino\n"))
            << name.toStdString();
        // Only the vault and the lock remain: nothing was copied and no temporary file was left.
        EXPECT_EQ(QDir(app.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList { "kaldrino.ini", "kaldrino.ini.lock" }))
            << name.toStdString();
        // Each source is removed before the next name is tried.
        QFile::remove(elsewhere.file(name));
    }
}

// A vault that cannot be written is reported by the button itself, through
// the default error display; nothing travels back through Qt's signals, and
// the dialog goes on.
TEST_F(GraphPassTest, AButtonShowsItsOwnErrorsAndTheDialogGoesOn)
{
    // A folder at the vault's path makes every vault write fail while reads of the folder still
    // work.
    QDir(app.path()).mkdir(vault::kFileName); // the vault's name is taken by a folder
    writeBitmap(elsewhere.file("photo.bmp"));
    chosen = elsewhere.file("photo.bmp");
    bool stillOpen = false;
    // Run inside the modal loop, so the clicks reach the buttons through Qt's clicked signal as a
    // user's would.
    whenShown(&dialog, [&] {
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        recordClick();
        messages.clear();
        QTest::mouseClick(dialog.Button4, Qt::LeftButton);
        stillOpen = dialog.isVisible();
        // A second press shows the same error again, and no exception leaves click().
        EXPECT_NO_THROW(dialog.Button4->click()) << "the error went through the signal";
        dialog.done(QDialog::Rejected);
    });

    ExecModal(dialog);

    EXPECT_TRUE(stillOpen);
    // One error per press of OK, each an Error with only an Ok button.
    ASSERT_EQ(messages.size(), 2u);
    for (const MessageRecord& m : messages) {
        EXPECT_EQ(m.text, "Impossible d'écrire dans " + fields.IniPath + ".");
        EXPECT_EQ(m.kind, MsgKind::Error);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
    }
    EXPECT_FALSE(fields.AccessGranted);
}

// Whatever the chosen file is called, the stored name reads back as it was
// and finds the copy: otherwise the next start would take the picture for
// deleted and erase the secret section, table included.
TEST_F(GraphPassTest, NamesThatWouldNotReadBackAreStoredAndCopiedWithUnderscores)
{
    // Names in cp1252 keep their accents, € and apostrophe. Each character outside cp1252 becomes
    // one underscore, so four Cyrillic letters give four. A line break, a tab or a carriage return
    // each become one underscore. A leading blank becomes an underscore while inner blanks stay.
    struct {
        QString chosenName;
        QString storedName;
    } cases[] = {
        { QStringLiteral("Été à la mer.bmp"), QStringLiteral("Été à la mer.bmp") },
        { QStringLiteral("снег.bmp"), QStringLiteral("____.bmp") },
        { QStringLiteral("ski ☃ €.bmp"), QStringLiteral("ski _ €.bmp") },
        { QString::fromUtf8("plage \xF0\x9F\x8C\x8A.bmp"), QStringLiteral("plage _.bmp") },
        { QStringLiteral("ligne\ncoupée.bmp"), QStringLiteral("ligne_coupée.bmp") },
        { QStringLiteral("tab\t\r.bmp"), QStringLiteral("tab__.bmp") },
        { QStringLiteral(" espace devant.bmp"), QStringLiteral("_espace devant.bmp") },
        { QStringLiteral("l'été.bmp"), QStringLiteral("l'été.bmp") },
    };
    // Every case picks, records and presses OK, then checks the stored name and the copy's bytes.
    for (const auto& c : cases) {
        const QString source = elsewhere.file(c.chosenName);
        writeBitmap(source);
        chosen = source;

        dialog.Button1Click();
        EXPECT_EQ(dialog.ImageName, c.storedName) << c.chosenName.toStdString();
        recordClick();
        dialog.Button4Click();

        EXPECT_EQ(configEntry(vault::kImageKey), toCp1252(c.storedName));
        EXPECT_EQ(readBytes(app.file(c.storedName)), readBytes(source)) << c.storedName.toStdString();

        // The next start reads the stored name back and finds the copy.
        TShowGraph nextScreen(fields);
        TGraphPass next(fields, nextScreen);
        next.RefreshButtons();
        EXPECT_EQ(next.ImageName, c.storedName);
        EXPECT_TRUE(next.Button2->isEnabled()) << c.chosenName.toStdString();
    }
}

TEST_F(GraphPassTest, ALineBreakInTheFolderNeverReachesTheVault)
{
    // A folder whose name holds a line break, which a one-line vault entry could not hold.
    const QString folder = elsewhere.file(QStringLiteral("dos\nsier"));
    ASSERT_TRUE(QDir().mkdir(folder));
    writeBitmap(folder + "/photo.bmp");
    chosen = folder + "/photo.bmp";

    dialog.Button1Click();
    recordClick();
    dialog.Button4Click();

    // The line break is stored as an underscore, and the folder keeps a trailing slash.
    EXPECT_EQ(QString::fromStdString(configEntry(vault::kPictureFolderKey)), elsewhere.path() + "dos_sier/");
    EXPECT_EQ(configEntry(vault::kImageKey), "photo.bmp");
    EXPECT_FALSE(iniText().contains(QStringLiteral("\nsier"))) << iniText().toStdString();
}

// --- recording and testing ---------------------------------------------------

TEST_F(GraphPassTest, RecordingExplainsThenShowsTheScreenAndRefreshes)
{
    writeBitmap(app.file("p.bmp"));
    writeConfig(vault::kImageKey, "p.bmp");
    dialog.RefreshButtons();
    QString modeSeen, pathSeen;
    whenShown(&screen, [&] {
        modeSeen = screen.Mode;
        pathSeen = screen.ImagePath;
        writeSecretKey(); // as a click would
        QTest::keyClick(&screen, Qt::Key_Escape);
    });

    dialog.Button2Click();

    // One explanation is shown before the screen, as Information with only an Ok button.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
        QStringLiteral(
            "Cliquez maintenant dans un ordre précis à différents endroits de l'image pour définir "
            "votre code secret.\rVous pouvez cliquer à autant d'endroits que vous le voulez.\r"
            "Conseil : 5 ou 6 clics devraient suffire ! Surtout, retenez bien où vous avez cliqué "
            "et dans quel ordre !\rQuand vous aurez fini vos clics secrets, appuyez sur la touche "
            "ECHAP de votre clavier."));
    EXPECT_EQ(messages[0].kind, MsgKind::Information);
    EXPECT_EQ(messages[0].buttons, MsgButtons::Ok);
    // "creer" is the recording mode. Testing uses "verif", checked further down.
    EXPECT_EQ(modeSeen, QStringLiteral("creer"));
    EXPECT_EQ(pathSeen, app.file("p.bmp"));
    // After Escape the screen is hidden, and the buttons are refreshed to kReady because a secret
    // now exists.
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(enabled(), kReady);
}

TEST_F(GraphPassTest, APictureCopiedInAnotherCaseIsTheOneShown)
{
    writeBitmap(app.file("photo.bmp"));
    // The stored name differs from the file's only in case. Both recording and testing must show
    // the file's own path.
    writeConfig(vault::kImageKey, "Photo.BMP");
    writeSecretKey();
    dialog.RefreshButtons();
    QStringList pathsSeen;
    const auto lookThenEscape = [&] {
        pathsSeen.append(screen.ImagePath);
        QTest::keyClick(&screen, Qt::Key_Escape);
    };

    whenShown(&screen, lookThenEscape);
    dialog.Button2Click();
    whenShown(&screen, lookThenEscape);
    dialog.Button3Click();

    EXPECT_EQ(pathsSeen, QStringList({ app.file("photo.bmp"), app.file("photo.bmp") }));
}

TEST_F(GraphPassTest, TestingReportsWhetherTheClicksWereRecognized)
{
    // A 64 x 48 picture with one stored click at 20, 30.
    writeBitmap(app.file("p.bmp"), 64, 48);
    writeConfig(vault::kImageKey, "p.bmp");
    {
        TIniFile ini(fields.IniPath);
        ini.WriteEntry(vault::SecretSection(), EncryptText("nb"), EncryptText("1"));
        ini.WriteEntry(vault::SecretSection(), EncryptText("x1"), EncryptText("20"));
        ini.WriteEntry(vault::SecretSection(), EncryptText("y1"), EncryptText("30"));
        ini.UpdateFile();
    }
    dialog.RefreshButtons();
    const QString intro
        = QStringLiteral("Refaites maintenant vos clics secrets exactement dans le même ordre\r"
                         "pour vérifier que vous savez saisir votre code secret.\r"
                         "Quand vous aurez fini vos clics secrets, appuyez sur la touche ECHAP de "
                         "votre clavier.");
    // The click at 25, 35 is 5 pixels off the stored point on each axis and is recognised. The one
    // at 40, 30 is 20 pixels off in x and is not.
    struct {
        QPoint click;
        QString verdict;
        MsgKind kind;
    } cases[] = {
        { { 25, 35 }, QStringLiteral("Bravo, le code secret a bien été reconnu !"), MsgKind::Information },
        { { 40, 30 },
            QStringLiteral(
                "Le code secret n'a pas été reconnu.\rVous devriez retester ou recommencer la procédure "
                "d'enregistrement avec quelque chose de plus simple."),
            MsgKind::Warning },
    };
    for (const auto& c : cases) {
        messages.clear();
        QString modeSeen;
        whenShown(&screen, [&] {
            modeSeen = screen.Mode;
            QTest::mouseClick(screen.Image1, Qt::LeftButton, {}, c.click);
            // The picture vanishes during the test, yet the buttons must still read kReady
            // afterwards. A test must not refresh them, so the picture is written back for the
            // next case.
            QFile::remove(app.file("p.bmp")); // a test does not refresh the buttons
            QTest::keyClick(&screen, Qt::Key_Escape);
        });

        dialog.Button3Click();

        EXPECT_EQ(modeSeen, QStringLiteral("verif"));
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, intro);
        EXPECT_EQ(messages[0].kind, MsgKind::Information);
        EXPECT_EQ(messages[1].text, c.verdict);
        EXPECT_EQ(messages[1].kind, c.kind);
        EXPECT_EQ(messages[1].buttons, MsgButtons::Ok);
        EXPECT_EQ(enabled(), kReady);
        writeBitmap(app.file("p.bmp"), 64, 48);
    }
}

// --- leaving ----------------------------------------------------------------

TEST_F(GraphPassTest, OkGrantsAccessAndCloses)
{
    writeBitmap(app.file("p.bmp"));
    writeConfig(vault::kImageKey, "p.bmp");
    writeSecretKey();
    // A real mouse click on OK inside the modal loop must end it as Accepted.
    whenShown(&dialog, [&] { QTest::mouseClick(dialog.Button4, Qt::LeftButton); });

    EXPECT_EQ(ExecModal(dialog), QDialog::Accepted);
    EXPECT_TRUE(fields.AccessGranted);
}

TEST_F(GraphPassTest, EscapeDoesNothingAndEnterPressesTheFocusedButton)
{
    bool stillOpen = false;
    whenShown(&dialog, [&] {
        // Escape sent to the dialog and to a button both leave it open.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(dialog.Button1, Qt::Key_Escape);
        stillOpen = dialog.isVisible();
        dialog.Button1->setFocus();
        // Return on the focused Parcourir button opens the chooser, counted by initialDirs. chosen
        // is empty, so that opening ends as a cancel.
        QTest::keyClick(dialog.Button1, Qt::Key_Return);
        // done() ends the loop that ExecModal runs, so the test can finish.
        dialog.done(QDialog::Rejected); // ends the test's loop
    });

    EXPECT_EQ(ExecModal(dialog), QDialog::Rejected);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(initialDirs.size(), 1) << "Enter on Parcourir... opens the chooser";
    EXPECT_FALSE(fields.AccessGranted);
}

TEST_F(GraphPassTest, QuitAnsweredNoKeepsTheDialogOpen)
{
    answer = MsgResult::No;
    bool stillOpen = false;
    whenShown(&dialog, [&] {
        QTest::mouseClick(dialog.Button6, Qt::LeftButton);
        // A short wait lets events queued by the click run before visibility is read.
        QTest::qWait(20);
        stillOpen = dialog.isVisible();
        dialog.done(QDialog::Rejected);
    });

    ExecModal(dialog);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
        QStringLiteral("Voulez-vous vraiment abandonner la configuration et quitter le programme ?"));
    EXPECT_EQ(messages[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(TerminationRequested());
}

TEST_F(GraphPassTest, QuitAnsweredYesTerminates)
{
    answer = MsgResult::Yes;
    // Set false explicitly, so the later check shows that Quitter does not grant access.
    fields.AccessGranted = false;
    whenShown(&dialog, [&] { QTest::mouseClick(dialog.Button6, Qt::LeftButton); });

    const int result = ExecModal(dialog);

    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(TerminationRequested());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(fields.AccessGranted);
    // Cleared so the termination request does not carry into later tests. It is reached even after
    // a failed EXPECT, as those do not abort.
    resetTerminationForTesting();
}

// --- the secret changes at OK, whole, or not at all ----------------------------

class SecretChange : public GraphPassTest {
protected:
    // A picture and a one-click secret at 20, 30, as an earlier OK left them.
    void storeOldSecret()
    {
        // Stored at the same 64 x 48 size as the new picture, so only the picture and the clicks
        // differ.
        writeBitmap(app.file("old.bmp"), 64, 48);
        writeConfig(vault::kImageKey, "old.bmp");
        TIniFile ini(fields.IniPath);
        WriteClickSecret(ini, { { { 20, 30 } }, QSize(64, 48) });
        ini.UpdateFile();
    }

    void chooseNewPicture()
    {
        writeBitmap(elsewhere.file("new.bmp"), 64, 48);
        chosen = elsewhere.file("new.bmp");
        dialog.Button1Click();
    }

    // A phone's photograph, stored 400 x 300, upright 300 x 400.
    void choosePhonePhotoGraph()
    {
        QFile file(elsewhere.file("phone.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // EXIF orientation 6 turns the 400 x 300 stored image a quarter turn, so it is shown
        // upright at 300 x 400.
        file.write(withExifOrientation(quadrantsJpeg(QSize(400, 300)), 6));
        file.close();
        chosen = file.fileName();
        dialog.Button1Click();
    }

    bool testClick(QPoint at)
    {
        messages.clear();
        whenShown(&screen, [this, at] {
            QTest::mouseClick(screen.Image1, Qt::LeftButton, {}, at);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        dialog.Button3Click();
        // True only when the verdict, the last message, is Information, which is the "recognised"
        // outcome.
        return !messages.empty() && messages.back().kind == MsgKind::Information;
    }
};

// Leaving without OK, after a new picture and new clicks, keeps the vault
// byte for byte and removes the copy nothing names.
TEST_F(SecretChange, LeavingWithoutOkKeepsTheOldSecret)
{
    storeOldSecret();
    dialog.show();
    const std::string before = readBytes(fields.IniPath);

    chooseNewPicture();
    // Clicks made on another picture do not count for this one.
    EXPECT_EQ(enabled(), kPictureNoSecret) << "the old clicks were not made on the new picture";
    recordClick(QPoint(50, 40));
    EXPECT_EQ(enabled(), kReady);
    dialog.done(QDialog::Rejected);

    // Byte for byte: no partial write reached the vault.
    EXPECT_EQ(readBytes(fields.IniPath), before);
    EXPECT_FALSE(QFile::exists(app.file("new.bmp")));
    EXPECT_TRUE(QFile::exists(app.file("old.bmp")));
}

// "Tester..." tries the clicks just recorded, not the stored ones; OK then
// stores them with their picture.
TEST_F(SecretChange, TestingTriesTheClicksOfThisShowingThenOkStoresThem)
{
    storeOldSecret();
    dialog.show();
    chooseNewPicture();
    recordClick(QPoint(50, 40));

    // 20, 30 is the stored click and is refused. 55, 45 is 5 pixels off the new click at 50, 40
    // and is accepted.
    EXPECT_FALSE(testClick(QPoint(20, 30)));
    EXPECT_TRUE(testClick(QPoint(55, 45)));

    dialog.Button4Click();
    EXPECT_EQ(configEntry(vault::kImageKey), "new.bmp");
    const StoredClicks stored = ReadClickSecret(TIniFile(fields.IniPath), 5);
    EXPECT_EQ(stored.points, (std::vector<QPoint> { { 50, 40 } }));
    EXPECT_TRUE(QFile::exists(app.file("new.bmp")));
}

// Clicks recorded on a phone's photograph shown upright are tested, stored
// and tested again on it shown the same way.
TEST_F(SecretChange, APhotographsOrientationIsStoredWithItsClicks)
{
    storeOldSecret();
    dialog.show();
    choosePhonePhotoGraph();
    recordClick(QPoint(250, 350));
    // The screen shows the photograph upright for both recording and testing.
    EXPECT_EQ(screen.Image1->size(), QSize(300, 400));
    EXPECT_TRUE(testClick(QPoint(255, 345)));
    EXPECT_EQ(screen.Image1->size(), QSize(300, 400));
    dialog.Button4Click();
    EXPECT_EQ(ReadClickSecret(TIniFile(fields.IniPath), 1).orientation, 6);

    // Showing again reads the stored secret, so this test tries the clicks saved at OK.
    dialog.show();
    EXPECT_TRUE(testClick(QPoint(250, 350))) << "the stored secret";
    EXPECT_EQ(screen.Image1->size(), QSize(300, 400));
}

// A write that fails at OK leaves the old secret and keeps the new one in
// the dialog, to try again.
TEST_F(SecretChange, AFailedWriteAtOkKeepsTheOldSecret)
{
    storeOldSecret();
    dialog.show();
    const std::string before = readBytes(fields.IniPath);
    chooseNewPicture();
    recordClick(QPoint(50, 40));
    messages.clear();

    // Failing only the rename lets the temporary file be written but never put in place, so the
    // vault keeps its old bytes.
    base::setWriteFailureForTesting([](base::WriteStep step) { return step == base::WriteStep::Rename; });
    dialog.Button4->click();
    base::setWriteFailureForTesting({});

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Impossible d'écrire dans " + fields.IniPath + ".");
    EXPECT_EQ(readBytes(fields.IniPath), before);
    EXPECT_FALSE(fields.AccessGranted);
    EXPECT_TRUE(dialog.isVisible());

    // With the hook removed, the same press stores the new secret the dialog kept.
    dialog.Button4->click();
    EXPECT_TRUE(fields.AccessGranted);
    EXPECT_EQ(configEntry(vault::kImageKey), "new.bmp");
}

// --- encrypting the table ---------------------------------------------------

class Encryption : public SecretChange {
protected:
    // Base setup first, for seams and paths. Then the interactive KDF parameters are set before
    // anything is sealed. Then the old secret and a two-row table are saved, and the dialog is
    // shown.
    void SetUp() override
    {
        SecretChange::SetUp();
        setClickKdfForTesting(InteractiveKdfParams());
        storeOldSecret();
        MemoryTable table({ { "Description", "Mot de passe" }, { "Banque", "Zorglub42" } });
        SaveTable(fields.IniPath, table);
        dialog.show();
    }

    void TearDown() override
    {
        // Each hook set for this fixture is undone, and the dialog is hidden before the base
        // clears the seams.
        setClickKdfForTesting(std::nullopt);
        base::setVersionClockForTesting({});
        dialog.hide();
        SecretChange::TearDown();
    }

    // From now on every save of the vault comes more than a minute after
    // the newest version was made, and keeps one.
    void minutesApart()
    {
        // A clock two minutes ahead makes each save look more than a minute newer than the last
        // version.
        base::setVersionClockForTesting(
            [] { return std::chrono::system_clock::now() + std::chrono::minutes(2); });
    }

    // The names of the vault's previous versions in the program's folder.
    QStringList versions() const
    {
        // Matches the vault's file name followed by a dot and a single digit.
        return folderEntries(app.path()).filter(QRegularExpression(QStringLiteral("^kaldrino\\.ini\\.\\d$")));
    }

    // Saves the open encrypted table again, as the table window does.
    void saveSealed()
    {
        TIniFile ini(fields.IniPath);
        // The table is opened through the live sealed state and written back through it.
        fields.Sealed->write(ini, fields.Sealed->openTable(ReadSealedSection(ini)));
        ini.UpdateFile();
    }

    // One recording of these clicks, in one showing of the screen.
    void record(const std::vector<QPoint>& points)
    {
        // All points go into one showing, so they form one secret in that order.
        whenShown(&screen, [this, points] {
            for (const QPoint& at : points)
                QTest::mouseClick(screen.Image1, Qt::LeftButton, {}, at);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        dialog.Button2Click();
    }

    bool test(const std::vector<QPoint>& points)
    {
        messages.clear();
        whenShown(&screen, [this, points] {
            for (const QPoint& at : points)
                QTest::mouseClick(screen.Image1, Qt::LeftButton, {}, at);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        dialog.Button3Click();
        return !messages.empty() && messages.back().kind == MsgKind::Information;
    }

    // OK, with the recovery window answered: the code typed again in lower
    // case with blanks, then its OK; or its close box. Returns the code.
    QString pressOkAndRetypeTheCode(bool retype = true)
    {
        QString code;
        // No context object here: the timer fires inside the recovery form's modal loop, which
        // runs within Button4->click(). code is therefore filled before click() returns.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitFor(
                [] { return qobject_cast<TRecoveryCodeForm*>(QApplication::activeModalWidget()); }, 5000));
            auto* form = qobject_cast<TRecoveryCodeForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            code = form->Edit1->text();
            // The form opens with the code focused, fully selected and read-only, and its OK
            // disabled until the code is retyped.
            EXPECT_EQ(form->focusWidget(), form->Edit1);
            EXPECT_EQ(form->Edit1->selectedText(), code);
            EXPECT_TRUE(form->Edit1->isReadOnly());
            EXPECT_FALSE(form->Button1->isEnabled());
            if (!retype) {
                // Closing instead of confirming must cancel the whole OK.
                form->close();
                return;
            }
            // Retyped in lower case with blanks for dashes, the code must still be accepted, which
            // enables OK.
            QTest::keyClicks(form->Edit2, code.toLower().replace(QLatin1Char('-'), QLatin1Char(' ')));
            EXPECT_TRUE(form->Button1->isEnabled());
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        });
        messages.clear();
        dialog.Button4->click();
        return code;
    }

    SealedHeader header() const { return ReadSealedSection(TIniFile(fields.IniPath)); }

    // Five points, all inside the 64 x 48 pictures used here.
    const std::vector<QPoint> five { { 5, 5 }, { 20, 10 }, { 40, 20 }, { 60, 30 }, { 30, 40 } };
};

TEST(DecideVaultChange, EncryptingTakesFiveClicksRecordedAndTestedNow)
{
    const struct {
        const char* name;
        SealingRequest request;
        // As the case names read, each request holds: vault already encrypted, box ticked, count
        // of new clicks, and whether they were tested.
        VaultChange change;
    } cases[] = {
        { "scrambled, box off", { false, false, 0, false }, VaultChange::StoreScrambled },
        { "scrambled, box off, new clicks", { false, false, 3, false }, VaultChange::StoreScrambled },
        { "box on, no new clicks", { false, true, 0, false }, VaultChange::RefuseUntestedClicks },
        { "box on, 4 tested clicks", { false, true, 4, true }, VaultChange::RefuseUntestedClicks },
        { "box on, 5 untested clicks", { false, true, 5, false }, VaultChange::RefuseUntestedClicks },
        { "box on, 5 tested clicks", { false, true, 5, true }, VaultChange::Encrypt },
        { "encrypted, nothing new", { true, true, 0, false }, VaultChange::KeepEncrypted },
        { "encrypted, 6 tested clicks", { true, true, 6, true }, VaultChange::RewrapEncrypted },
        { "encrypted, 6 untested clicks", { true, true, 6, false }, VaultChange::RefuseUntestedClicks },
        { "encrypted, box off, no new clicks", { true, false, 0, false },
            VaultChange::RefuseWithoutNewClicks },
        { "encrypted, box off, new clicks", { true, false, 2, false }, VaultChange::Decrypt },
    };
    // Encrypting needs at least five new clicks, tested: four tested or five untested are refused.
    // Six tested clicks rewrap an encrypted vault. Decrypting needs new clicks, tested or not.
    for (const auto& c : cases)
        EXPECT_EQ(DecideVaultChange(c.request), c.change) << c.name;
}

// The box shows the vault's kind; encrypting needs five clicks recorded and
// tested in this showing; then the recovery code, then one write: the
// sealed section in, the scrambled section out, the table kept.
TEST_F(Encryption, OkEncryptsWithTheNewClicksAfterTheRecoveryCode)
{
    // Unticked, since the stored vault is scrambled.
    EXPECT_FALSE(dialog.CheckBox1->isChecked());
    dialog.CheckBox1->setChecked(true);
    const std::string before = readBytes(fields.IniPath);
    const QString refusal = QStringLiteral("Pour chiffrer le tableau, enregistrez un code secret d'au moins "
                                           "5 clics, puis testez-le avec succès.");

    messages.clear();
    dialog.Button4->click(); // the stored secret: its points are in every older copy
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, refusal);
    record(five);
    messages.clear();
    dialog.Button4->click(); // not tested
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, refusal);
    EXPECT_EQ(readBytes(fields.IniPath), before);
    EXPECT_TRUE(dialog.isVisible());

    // Tested here; only now may OK encrypt.
    ASSERT_TRUE(test(five));
    const QString code = pressOkAndRetypeTheCode();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_TRUE(fields.AccessGranted);
    ASSERT_NE(fields.Sealed, nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.startsWith(QStringLiteral("Le tableau est maintenant chiffré.")));

    const TIniFile ini(fields.IniPath);
    EXPECT_TRUE(HasSealedSection(ini));
    EXPECT_FALSE(ini.SectionHasKeys(vault::SecretSection()));
    EXPECT_EQ(configEntry(vault::kImageKey), "old.bmp");
    const std::string text = readBytes(fields.IniPath);
    // Neither the plain nor the scrambled form of the password is left in the file.
    EXPECT_EQ(text.find("Zorglub42"), std::string::npos);
    EXPECT_EQ(text.find(EncryptText("Zorglub42")), std::string::npos);

    const PlainTable table = fields.Sealed->openTable(header());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1], (PlainRow { QStringLiteral("Banque"), QStringLiteral("Zorglub42") }));
    EXPECT_TRUE(SealedVault::unlockWithClicks(header(), five));
    std::vector<QPoint> off = five;
    // Moving the third click 11 pixels right, from x 40 to 51, no longer unlocks.
    off[2].rx() += 11;
    EXPECT_FALSE(SealedVault::unlockWithClicks(header(), off));
    // The recovery code still unlocks when given in lower case.
    EXPECT_TRUE(SealedVault::unlockWithRecoveryCode(header(), code.toLower()));
}

// The scrambled vault's versions would give away what the encryption
// protects: they go in the same write; the versions kept afterwards are
// copies of the encrypted file.
TEST_F(Encryption, EncryptingDeletesTheScrambledVersionsAndLaterOnesAreEncrypted)
{
    minutesApart();
    // A row more: the same table saved within the same millisecond would
    // draw the same decoys and change nothing.
    SaveTable(fields.IniPath,
        MemoryTable({ { "Description", "Mot de passe" }, { "Banque", "Zorglub42" }, { "Poste", "Colis7" } }));
    // Two saves minutes apart leave two versions, and the first still holds the scrambled
    // password.
    ASSERT_EQ(versions(), (QStringList { "kaldrino.ini.1", "kaldrino.ini.2" }));
    ASSERT_NE(readBytes(fields.IniPath + ".1").find(EncryptText("Zorglub42")), std::string::npos);

    dialog.CheckBox1->setChecked(true);
    record(five);
    ASSERT_TRUE(test(five));
    ASSERT_FALSE(pressOkAndRetypeTheCode().isEmpty());
    ASSERT_NE(fields.Sealed, nullptr);
    // Encrypting removes every scrambled version.
    EXPECT_EQ(versions(), QStringList());

    saveSealed();
    // The first save after encrypting keeps one version, which is itself encrypted and owner-only.
    ASSERT_EQ(versions(), QStringList { "kaldrino.ini.1" });
    const QString version = fields.IniPath + ".1";
    const TIniFile ini(version);
    EXPECT_TRUE(HasSealedSection(ini));
    EXPECT_FALSE(ini.SectionHasKeys(vault::SecretSection()));
    const std::string text = readBytes(version);
    EXPECT_EQ(text.find("Zorglub42"), std::string::npos);
    EXPECT_EQ(text.find(EncryptText("Zorglub42")), std::string::npos);
    EXPECT_EQ(fileMode(version), 0600u);
}

// Versions of an encrypted vault hold its data key under the clicks of
// their day: new clicks take them away, or the old clicks would open the
// new file. Turning encryption off keeps them: they stay encrypted.
TEST_F(Encryption, NewClicksDeleteTheVersionsTurningOffKeepsThem)
{
    dialog.CheckBox1->setChecked(true);
    record(five);
    ASSERT_TRUE(test(five));
    ASSERT_FALSE(pressOkAndRetypeTheCode().isEmpty());
    // The clock moves ahead only after encrypting, so saveSealed is the save that keeps a version.
    minutesApart();
    saveSealed();
    ASSERT_EQ(versions(), QStringList { "kaldrino.ini.1" });

    dialog.show();
    const std::vector<QPoint> six { { 50, 5 }, { 40, 10 }, { 30, 20 }, { 20, 30 }, { 10, 40 }, { 55, 45 } };
    record(six);
    ASSERT_TRUE(test(six));
    // New clicks, tested, rewrap on OK and remove the versions that the old clicks open.
    dialog.Button4->click();
    ASSERT_TRUE(SealedVault::unlockWithClicks(header(), six));
    EXPECT_EQ(versions(), QStringList());

    // Snapshot of the encrypted file, which the version kept by turning off must match exactly.
    const std::string encrypted = readBytes(fields.IniPath);
    dialog.show();
    dialog.CheckBox1->setChecked(false);
    record({ { 10, 10 }, { 50, 40 } });
    // Yes answers the question asked before encryption is turned off.
    answer = MsgResult::Yes;
    dialog.Button4->click();
    ASSERT_EQ(fields.Sealed, nullptr);
    EXPECT_EQ(versions(), QStringList { "kaldrino.ini.1" });
    EXPECT_EQ(readBytes(fields.IniPath + ".1"), encrypted);
}

TEST_F(Encryption, ClosingTheRecoveryWindowWritesNothing)
{
    dialog.CheckBox1->setChecked(true);
    record(five);
    ASSERT_TRUE(test(five));
    const std::string before = readBytes(fields.IniPath);

    pressOkAndRetypeTheCode(false);

    EXPECT_EQ(readBytes(fields.IniPath), before);
    EXPECT_FALSE(fields.AccessGranted);
    EXPECT_EQ(fields.Sealed, nullptr);
    EXPECT_TRUE(dialog.isVisible());
}

// New clicks for an encrypted vault wrap the same data key: they open it,
// the old ones no longer do, and the recovery code still does. Turning
// encryption off asks first, names the cells only encryption keeps, and
// then scrambles the table with the new clicks.
// The orientation follows the clicks into the encrypted vault, and out of
// it again.
TEST_F(Encryption, APhotographsOrientationGoesWithItsClicks)
{
    choosePhonePhotoGraph();
    dialog.CheckBox1->setChecked(true);
    record(five);
    ASSERT_TRUE(test(five));
    ASSERT_FALSE(pressOkAndRetypeTheCode().isEmpty());
    // The orientation is stored in the sealed header along with the clicks.
    EXPECT_EQ(header().clicks.orientation, 6);

    dialog.show();
    EXPECT_TRUE(test(five)) << "the stored encrypted secret";
    EXPECT_EQ(screen.Image1->size(), QSize(300, 400));

    dialog.CheckBox1->setChecked(false);
    record(five);
    answer = MsgResult::Yes;
    dialog.Button4->click();
    ASSERT_EQ(fields.Sealed, nullptr);
    // Turning encryption off writes the orientation back with the scrambled secret.
    EXPECT_EQ(ReadClickSecret(TIniFile(fields.IniPath), 5).orientation, 6);
}

TEST_F(Encryption, NewClicksRewrapThenTurningOffScramblesAgain)
{
    dialog.CheckBox1->setChecked(true);
    record(five);
    ASSERT_TRUE(test(five));
    const QString code = pressOkAndRetypeTheCode();
    ASSERT_NE(fields.Sealed, nullptr);

    dialog.show();
    EXPECT_TRUE(dialog.CheckBox1->isChecked());
    EXPECT_TRUE(test(five)) << "the stored encrypted secret";
    const std::vector<QPoint> six { { 50, 5 }, { 40, 10 }, { 30, 20 }, { 20, 30 }, { 10, 40 }, { 55, 45 } };
    record(six);
    ASSERT_TRUE(test(six));
    messages.clear();
    dialog.Button4->click();
    // Rewrapping asks nothing and reports nothing.
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(SealedVault::unlockWithClicks(header(), six));
    EXPECT_FALSE(SealedVault::unlockWithClicks(header(), five));
    EXPECT_TRUE(SealedVault::unlockWithRecoveryCode(header(), code));

    // A cell the scrambled vault cannot keep.
    {
        TIniFile ini(fields.IniPath);
        // Written through the sealed state, as the table window would.
        fields.Sealed->write(ini,
            { { QStringLiteral("Description"), QStringLiteral("Mot de passe") },
                { QStringLiteral("Banque"), QStringLiteral("Zorg\u0142ub") } });
        ini.UpdateFile();
    }
    dialog.show();
    dialog.CheckBox1->setChecked(false);
    messages.clear();
    dialog.Button4->click();
    // Box off with no new clicks: refused with one message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
        QStringLiteral(
            "Pour ne plus chiffrer le tableau, enregistrez un nouveau code secret, puis testez-le."));
    const std::vector<QPoint> two { { 10, 10 }, { 50, 40 } };
    record(two);
    answer = MsgResult::Yes;
    messages.clear();
    const std::string before = readBytes(fields.IniPath);
    dialog.Button4->click();
    // First the question, answered Yes, then the list of cells that only encryption can keep,
    // given as row and column. The vault is not touched.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Le tableau ne sera plus chiffré")));
    EXPECT_TRUE(messages[1].text.contains(QStringLiteral("ligne 1, Mot de passe")))
        << messages[1].text.toStdString();
    EXPECT_EQ(readBytes(fields.IniPath), before);

    {
        TIniFile ini(fields.IniPath);
        fields.Sealed->write(ini,
            { { QStringLiteral("Description"), QStringLiteral("Mot de passe") },
                { QStringLiteral("Banque"), QStringLiteral("Zorglub\u00E9") } });
        ini.UpdateFile();
    }
    // Reset so the next check shows that this OK is the one that grants access.
    fields.AccessGranted = false;
    dialog.Button4->click();
    EXPECT_TRUE(fields.AccessGranted);
    EXPECT_EQ(fields.Sealed, nullptr);
    const TIniFile ini(fields.IniPath);
    EXPECT_FALSE(HasSealedSection(ini));
    MemoryTable table;
    LoadTable(fields.IniPath, table);
    // The cell comes back from the scrambled table as cp1252.
    EXPECT_EQ(table.cell(1, 1), toCp1252(QStringLiteral("Zorglub\u00E9")));
    // The two new clicks verify against the scrambled secret on the 64 x 48 picture.
    EXPECT_TRUE(StoredSecretVerifier(fields.IniPath)(two, QSize(64, 48), QSize(64, 48)));
}

} // namespace

// --- testing with a picture that no longer loads ------------------------------

namespace {

// A passed test leaves the screen with a result; a test on a picture that
// then fails to load must not show that result again, whether the user
// presses Escape at once or clicks where the old picture was.
TEST_F(GraphPassTest, TestingWithAPictureThatFailsToLoadIsNeverRecognised)
{
    const QString bravo = QStringLiteral("Bravo, le code secret a bien été reconnu !");
    const QString refused
        = QStringLiteral("Le code secret n'a pas été reconnu.\rVous devriez retester ou recommencer la "
                         "procédure d'enregistrement avec quelque chose de plus simple.");
    const QPoint storedPoint(20, 30);
    {
        TIniFile ini(fields.IniPath);
        ini.WriteEntry(vault::SecretSection(), EncryptText("nb"), EncryptText("1"));
        ini.WriteEntry(vault::SecretSection(), EncryptText("x1"), EncryptText("20"));
        ini.WriteEntry(vault::SecretSection(), EncryptText("y1"), EncryptText("30"));
        ini.UpdateFile();
    }
    // The click goes to the screen's window at the point inPicture maps to through Image1's
    // position at that moment, not to Image1 itself.
    auto clickAt = [this](QPoint inPicture) {
        QTest::mouseClick(
            screen.windowHandle(), Qt::LeftButton, {}, screen.Image1->mapTo(&screen, inPicture));
    };

    struct {
        const char* name;
        bool clickTheOldPoint;
    } cases[] = { { "Escape at once", false }, { "a click where the old picture was", true } };
    // Each case first passes a test on a good picture, so a stale result would be there to repeat.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBitmap(app.file("p.bmp"), 64, 48);
        writeConfig(vault::kImageKey, "p.bmp");
        dialog.RefreshButtons();
        ASSERT_TRUE(dialog.Button3->isEnabled());
        messages.clear();
        whenShown(&screen, [&] {
            clickAt(storedPoint);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        dialog.Button3->click();
        ASSERT_EQ(messages.size(), 2u);
        ASSERT_EQ(messages[1].text.toStdString(), bravo.toStdString())
            << "the passing test the case starts from";

        // A ".jpg" holding PNG bytes: the name is accepted, the load fails.
        QFile::copy(fixturePath("picture.png"), app.file("photo.jpg"));
        writeConfig(vault::kImageKey, "photo.jpg");
        dialog.RefreshButtons();
        ASSERT_TRUE(dialog.Button3->isEnabled());
        messages.clear();
        whenShown(&screen, [&] {
            if (c.clickTheOldPoint)
                clickAt(storedPoint);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        dialog.Button3->click();

        // Three messages: the introduction, the load error as Error, and the refusal as Warning.
        // The screen is hidden afterwards.
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[0].kind, MsgKind::Information);
        EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("Erreur JPEG #")))
            << messages[1].text.toStdString();
        EXPECT_EQ(messages[1].kind, MsgKind::Error);
        EXPECT_EQ(messages[2].text.toStdString(), refused.toStdString());
        EXPECT_EQ(messages[2].kind, MsgKind::Warning);
        EXPECT_FALSE(screen.isVisible());
        // Removed so the next case starts from the good picture again.
        QFile::remove(app.file("photo.jpg"));
    }
}

} // namespace
