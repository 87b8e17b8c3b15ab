/*
 * Drives the program's whole start through ProgramWindows in a temporary folder. Helpers lay out
 * the vault file, the picture, the secret and the table, and then start() shows the main window,
 * whose gate runs first. Callbacks registered beforehand with whenVisible, or with timers, act on
 * each window as it opens: they click on the secret screen, fill in dialogs or press buttons while
 * the gate's modal loops run. Every message box goes through a seam that records it and returns a
 * scripted answer. Each test then checks the recorded boxes, whether access was granted, and
 * whether the vault's bytes stayed as they were.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/accessgate.h"
#include "app/programwindows.h"
#include "base/textconv.h"
#include "filetestutil.h"
#include "grid/stringgrid.h"
#include "memorytable.h"
#include "secret/picturebox.h"
#include "secret/recoveryentryform.h"
#include "secret/sgraphpass.h"
#include "shell/messagebox.h"
#include "shell/termination.h"
#include "tempdir.h"
#include "vault/encryptdecrypt.h"
#include "vault/inifile.h"
#include "vault/recoverycode.h"
#include "vault/sealedsection.h"
#include "vault/sealedvault.h"
#include "vault/vaultkdf.h"
#include "vault/vaultlayout.h"
#include "windowdriver.h"

namespace {

using Entries = std::vector<MemoryTable::Entry>;
using Points = std::vector<QPoint>;

// The name the helpers store and draw. makePicture makes it 200 by 150 pixels, so both points of
// kSecret fall inside it.
const QString kPicture = QStringLiteral("code.bmp");
// The secret every stored or sealed vault holds. The tests expect clicks within 10 pixels on each
// axis to match it, such as (48, 22) against (40, 30). They expect 11 pixels off, as with (161,
// 110) against (150, 110), to be refused.
const Points kSecret { QPoint(40, 30), QPoint(150, 110) };

// The whole start of the program in one folder: its three windows, the
// vault file and the secret's picture as a test lays them out, message
// boxes answered "OK" through the seam.
class ProgramStartTest : public ::testing::Test {
protected:
    // The seam is set before the windows are built. From then on, any box whose only button is OK
    // gets Ok, and every question gets the current yesNo, which a test may change before or during
    // a run.
    void SetUp() override
    {
        setMessageSeamForTesting([this](const MessageRecord& message) {
            messages.push_back(message);
            return message.buttons == MsgButtons::Ok ? MsgResult::Ok : yesNo;
        });
        windows = std::make_unique<ProgramWindows>(folder.path());
    }

    // The windows go first, while the seam still records. Then the seam is cleared and the
    // termination flag is reset, so a Quit confirmed in one test does not end the next.
    void TearDown() override
    {
        windows.reset();
        setMessageSeamForTesting({});
        resetTerminationForTesting();
    }

    QString iniPath() const { return folder.file(QStringLiteral("kaldrino.ini")); }

    void makePicture() const { makePicture(kPicture); }

    // A solid-colour BMP. ASSERT_TRUE in a void helper only returns from the helper, so a failed
    // save is reported but the calling test goes on.
    void makePicture(const QString& name) const
    {
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(QColor(30, 110, 160));
        ASSERT_TRUE(picture.save(folder.file(name), "BMP"));
    }

    // Writes the name in plain text under the config section. Each helper here reopens the file
    // and writes it back with UpdateFile, so the helpers can be combined in any order.
    void storePictureName(const QString& name = kPicture) const
    {
        TIniFile ini(iniPath());
        ini.WriteEntry(vault::kConfigSection, vault::kImageKey, name.toStdString());
        ini.UpdateFile();
    }

    // Key and value both go through EncryptText, the same way the secret and table entries are
    // stored. This lays out single cells without a row count.
    void storePlain(const std::string& key, const std::string& value) const
    {
        TIniFile ini(iniPath());
        ini.WriteEntry(vault::SecretSection(), EncryptText(key), EncryptText(value));
        ini.UpdateFile();
    }

    // A count under "nb", then 1-based pairs. For kSecret that gives nb=2, x1=40, y1=30, x2=150
    // and y2=110.
    void storeSecret(const Points& points) const
    {
        TIniFile ini(iniPath());
        const std::string& section = vault::SecretSection();
        ini.WriteEntry(section, EncryptText("nb"), EncryptText(IntToText(int(points.size()))));
        for (int n = 1; n <= int(points.size()); ++n) {
            ini.WriteEntry(
                section, EncryptText("x" + IntToText(n)), EncryptText(IntToText(points[n - 1].x())));
            ini.WriteEntry(
                section, EncryptText("y" + IntToText(n)), EncryptText(IntToText(points[n - 1].y())));
        }
        ini.UpdateFile();
    }

    void storeTable(const Entries& entries) const
    {
        const MemoryTable table = MemoryTable::withEntries(entries);
        SaveTable(iniPath(), table);
    }

    // Read inside the setup dialog's callback. It tells whether the secret had already been erased
    // by the time the dialog opened.
    bool secretSectionHasKeys() const { return TIniFile(iniPath()).SectionHasKeys(vault::SecretSection()); }

    // The raw bytes, compared before and after a run to show that nothing was written.
    std::string vaultBytes() const { return readBytes(iniPath()); }

    // Clicks the points on the click-secret screen once it shows, then
    // presses Escape.
    void clickOnScreenWhenShown(const Points& points)
    {
        TShowGraph& screen = windows->ShowGraph;
        // The points are captured by value, because the callback runs after this helper has
        // returned. Escape ends the clicking, as the instructions message tells the user.
        whenVisible(screen, [&screen, points] {
            for (const QPoint& point : points)
                QTest::mouseClick(screen.Image1, Qt::LeftButton, Qt::NoModifier, point);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
    }

    // At each showing of the click-secret screen in turn: notes its mode,
    // clicks that showing's points, then presses Escape.
    void clickAtEachShowing(std::vector<Points> showings, std::vector<QString>& modes)
    {
        // An empty list ends the chain of handlers.
        if (showings.empty())
            return;
        TShowGraph& screen = windows->ShowGraph;
        // showings is captured by value and mutable, so each handler takes the front of its own
        // copy.
        whenVisible(screen, [this, &screen, showings, &modes]() mutable {
            modes.push_back(screen.Mode);
            const Points points = showings.front();
            showings.erase(showings.begin());
            // The next showing's handler is registered before this showing's Escape. The screen
            // may show again inside that Escape when the user retries, and the handler must be
            // waiting by then. A showing with no points only presses Escape.
            clickAtEachShowing(showings, modes);
            for (const QPoint& point : points)
                QTest::mouseClick(screen.Image1, Qt::LeftButton, Qt::NoModifier, point);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
    }

    // In the setup dialog, with the picture already chosen: records the
    // clicks on the real screen, then OK.
    void recordSecretAndAccept(const Points& points)
    {
        TGraphPass& setup = windows->GraphPass;
        // Brings the buttons up to date with the picture stored just before. Without this, Button2
        // could still be disabled.
        setup.RefreshButtons();
        ASSERT_TRUE(setup.Button2->isEnabled());
        // Registered before the click, because the click screen opens inside that click.
        clickOnScreenWhenShown(points);
        QTest::mouseClick(setup.Button2, Qt::LeftButton);
        // Accepting is possible only once the clicks have been recorded, which this assertion
        // checks before OK.
        ASSERT_TRUE(setup.Button4->isEnabled());
        QTest::mouseClick(setup.Button4, Qt::LeftButton);
    }

    // Shows the main window as the event loop does: the gate runs first.
    void start() { windows->MainForm.show(); }

    Entries gridEntries() const
    {
        const StringGrid& grid = *windows->MainForm.Grille;
        Entries result;
        // Row 0 holds the headings, so the entries start at row 1, with description and password
        // in columns 0 and 1.
        for (int r = 1; r < grid.rowCount(); ++r)
            result.emplace_back(grid.cell(0, r).toStdString(), grid.cell(1, r).toStdString());
        return result;
    }

    // The window as a granted start leaves it.
    void expectOpenWindow(const Entries& entries)
    {
        TMainForm& form = windows->MainForm;
        // A granted start leaves the window visible on this vault, with the first entry current,
        // Button3 disabled and focus in the grid.
        EXPECT_TRUE(form.Fields.AccessGranted);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.Fields.IniPath, iniPath());
        EXPECT_EQ(gridEntries(), entries);
        EXPECT_EQ(form.Grille->row(), 1);
        EXPECT_FALSE(form.Button3->isEnabled());
        EXPECT_EQ(form.focusWidget(), form.Grille);
    }

    bool refused() const
    {
        // The refusal is the last box: a warning with OK only.
        return !messages.empty() && messages.back().text == QStringLiteral("Accès refusé.")
            && messages.back().kind == MsgKind::Warning && messages.back().buttons == MsgButtons::Ok;
    }

    TestFolder folder;
    std::unique_ptr<ProgramWindows> windows;
    std::vector<MessageRecord> messages;
    // No unless a test changes it, so an unplanned question ends the start without erasing
    // anything.
    MsgResult yesNo = MsgResult::No; // the answer to every question
};

// What the window shows when the vault holds no table, as on a first run or after an erase.
const Entries kSample { { "Messagerie", "plivor" } };

TEST_F(ProgramStartTest, FirstRunSetsUpTheSecretAndShowsTheSample)
{
    // Starts at 99, so a callback that never ran fails the check below.
    std::size_t messagesBeforeSetup = 99;
    whenVisible(windows->GraphPass, [&] {
        messagesBeforeSetup = messages.size();
        // Neither the vault nor the picture exists when start() runs, which is the first-use case.
        // The picture and its name appear only inside the dialog.
        makePicture();
        storePictureName();
        recordSecretAndAccept(kSecret);
    });
    start();

    EXPECT_EQ(messagesBeforeSetup, 0u) << "the setup dialog opens at once";
    expectOpenWindow(kSample);
    EXPECT_FALSE(refused());
}

// A missing picture would make the stored secret unprovable, and the table
// goes with the secret section: the user is asked first, and "&Non" (or a
// closed box) ends the program with the vault as it was.
TEST_F(ProgramStartTest, AMissingPictureErasesTheSecretOnlyOnYes)
{
    // Names the picture by its full path in the folder.
    const QString deletedQuestion
        = QStringLiteral("L'image de votre code secret graphique est introuvable :\r") + folder.file(kPicture)
        + QStringLiteral(
            "\r\rSi vous continuez, votre liste de mots de passe et votre code secret graphique "
            "seront effacés définitivement.\r\rPour les garder, répondez Non : Kaldrino se fermera "
            "sans rien modifier. Remettez ensuite l'image dans le dossier du programme, sous ce nom, "
            "puis relancez Kaldrino.\r\rVoulez-vous effacer votre liste de mots de passe et créer "
            "un nouveau code secret graphique ?");
    // Names the vault file, which has a secret but no picture name.
    const QString unnamedQuestion = QStringLiteral("Le fichier ") + iniPath()
        + QStringLiteral(
            " ne nomme pas l'image de votre code secret graphique.\r\rSi vous continuez, votre "
            "liste de mots de passe et votre code secret graphique seront effacés définitivement."
            "\r\rPour les garder, répondez Non : Kaldrino se fermera sans rien modifier.\r\r"
            "Voulez-vous effacer votre liste de mots de passe et créer un nouveau code secret "
            "graphique ?");
    const struct {
        const char* name;
        bool nameStored;
        MsgResult answer;
    } cases[] = {
        { "picture deleted, Oui", true, MsgResult::Yes },
        { "picture deleted, Non", true, MsgResult::No },
        { "picture deleted, box closed", true, MsgResult::Cancel },
        { "no picture name, Oui", false, MsgResult::Yes },
        { "no picture name, Non", false, MsgResult::No },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        yesNo = c.answer;
        // Fresh windows and files for each case, since an earlier case may have granted access or
        // ended the program.
        windows = std::make_unique<ProgramWindows>(folder.path());
        QFile::remove(iniPath());
        QFile::remove(folder.file(kPicture));
        storeTable({ { "Banque", "1234" }, { "Forum", "azerty" } });
        storeSecret(kSecret);
        // With a name stored, no picture is made: the named picture is gone. With no name stored,
        // a picture lies in the folder but the vault does not name it.
        if (c.nameStored)
            storePictureName();
        else
            makePicture();
        const std::string before = vaultBytes();

        bool setupOpened = false;
        bool erasedBeforeSetup = false;
        whenVisible(windows->GraphPass, [&] {
            setupOpened = true;
            // True only if the gate erased the secret section before opening the dialog.
            erasedBeforeSetup = !secretSectionHasKeys();
            makePicture();
            storePictureName();
            recordSecretAndAccept(kSecret);
        });
        start();

        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(
            messages[0].text.toStdString(), (c.nameStored ? deletedQuestion : unnamedQuestion).toStdString());
        EXPECT_EQ(messages[0].kind, MsgKind::Confirmation);
        EXPECT_EQ(messages[0].buttons, MsgButtons::YesNoDefaultNo);
        // Only Yes reaches the setup dialog. Its new secret then opens the sample table.
        if (c.answer == MsgResult::Yes) {
            EXPECT_TRUE(erasedBeforeSetup);
            expectOpenWindow(kSample);
            continue;
        }
        // No and a closed box end the program at once, with no refusal box and no change to the
        // vault.
        EXPECT_FALSE(setupOpened);
        EXPECT_EQ(messages.size(), 1u) << "no box after the answer";
        EXPECT_FALSE(windows->MainForm.isVisible());
        EXPECT_FALSE(windows->MainForm.Fields.AccessGranted);
        EXPECT_EQ(vaultBytes(), before);
    }
}

// A picture that is there but can't be shown (damaged, or failing only
// when drawn, or empty) would refuse every start: the user is asked, as for
// a missing picture, before the screen shows. "&Oui" erases the secret and
// opens the setup dialog; "&Non" or a closed box ends with the vault as it
// was.
TEST_F(ProgramStartTest, AnUnshowablePictureErasesTheSecretOnlyOnYes)
{
    const struct {
        const char* fixture;
        QString error; // as the question shows it
        MsgResult answer;
    } cases[] = {
        { "damaged.bmp", QStringLiteral("Image bitmap incorrecte."), MsgResult::Yes },
        { "damaged.bmp", QStringLiteral("Image bitmap incorrecte."), MsgResult::No },
        { "noquant.jpg", QStringLiteral("Erreur JPEG #"), MsgResult::Cancel },
        { "noquant.jpg", QStringLiteral("Erreur JPEG #"), MsgResult::Yes },
        { "empty.bmp", QStringLiteral("Image vide."), MsgResult::No },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + (c.answer == MsgResult::Yes ? ", Oui" : ", not Oui"));
        messages.clear();
        yesNo = c.answer;
        windows = std::make_unique<ProgramWindows>(folder.path());
        QFile::remove(iniPath());
        // The fixture's extension: the format is chosen by it.
        const QString name = QStringLiteral("code")
            + QString::fromLatin1(c.fixture).mid(QString::fromLatin1(c.fixture).indexOf('.'));
        // The vault names the picture by this path, which the question must show.
        const QString picture = folder.copyFixture(QString::fromLatin1(c.fixture), name);
        storePictureName(name);
        storeTable({ { "Banque", "1234" } });
        storeSecret(kSecret);
        const std::string before = vaultBytes();
        bool erasedBeforeSetup = false;
        whenVisible(windows->GraphPass, [&] {
            erasedBeforeSetup = !secretSectionHasKeys();
            makePicture();
            storePictureName();
            recordSecretAndAccept(kSecret);
        });
        // Should the screen verify on the picture, it is left at once and
        // any offer to try again declined.
        bool verifyShown = false;
        TShowGraph& screen = windows->ShowGraph;
        // A guard against showing the picture before asking. If the screen opens to verify, the
        // guard records it, declines the try-again question and closes the screen, and verifyShown
        // fails the test.
        whenVisible(screen, [&] {
            if (screen.Mode != QStringLiteral("verif"))
                return;
            verifyShown = true;
            yesNo = MsgResult::No;
            screen.close();
        });

        start();

        EXPECT_FALSE(verifyShown);
        ASSERT_FALSE(messages.empty());
        // Only the start is compared, because the full text goes on with the rest of the question
        // after the loader's message.
        EXPECT_TRUE(messages[0].text.startsWith(
            QStringLiteral("L'image de votre code secret graphique ne peut pas être affichée :\r") + picture
            + QStringLiteral("\r") + c.error))
            << messages[0].text.toStdString();
        EXPECT_EQ(messages[0].kind, MsgKind::Confirmation);
        EXPECT_EQ(messages[0].buttons, MsgButtons::YesNoDefaultNo);
        if (c.answer == MsgResult::Yes) {
            EXPECT_TRUE(erasedBeforeSetup);
            expectOpenWindow(kSample);
            continue;
        }
        EXPECT_EQ(messages.size(), 1u) << "no box after the answer";
        EXPECT_FALSE(windows->MainForm.isVisible());
        EXPECT_FALSE(windows->MainForm.Fields.AccessGranted);
        EXPECT_EQ(vaultBytes(), before);
    }
}

// The vault names a picture that is absent and holds only an unrelated section, so no secret can
// be lost. The gate erases and opens setup without a question, and rejecting the dialog leaves the
// refusal as the only box.
TEST_F(ProgramStartTest, AMissingPictureWithoutSecretIsResetWithoutAsking)
{
    storePictureName();
    {
        TIniFile ini(iniPath());
        ini.WriteEntry("autre", "clef", "valeur");
        ini.UpdateFile();
    }
    bool setupOpened = false;
    whenVisible(windows->GraphPass, [&] {
        setupOpened = true;
        windows->GraphPass.done(QDialog::Rejected);
    });
    start();

    EXPECT_TRUE(setupOpened);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(refused());
}

// The platform the vault comes from finds "Photo.JPG" as "photo.jpg": a
// picture whose name differs only in case is the picture, as long as it is
// the only one.
TEST_F(ProgramStartTest, APictureRenamedInCaseIsStillTheSecretsPicture)
{
    storePictureName();
    storeTable({ { "Banque", "1234" } });
    storeSecret(kSecret);
    // Only the case differs from the stored "code.bmp".
    makePicture(QStringLiteral("CODE.BMP"));
    const std::string before = vaultBytes();
    clickOnScreenWhenShown(kSecret);
    bool setupOpened = false;
    whenVisible(windows->GraphPass, [&] {
        setupOpened = true;
        windows->GraphPass.done(QDialog::Rejected);
    });

    start();

    // The variant is taken as the picture, so no setup opens. The single box is the instructions
    // before verifying.
    EXPECT_FALSE(setupOpened);
    EXPECT_EQ(windows->ShowGraph.ImagePath, folder.file(QStringLiteral("CODE.BMP")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MsgKind::Information);
    expectOpenWindow({ { "Banque", "1234" } });
    EXPECT_EQ(vaultBytes(), before) << "the stored name is not rewritten";

    // Two such files: neither is taken, and the user is asked.
    messages.clear();
    // Leaves CODE.BMP in place and adds Code.bmp. With two variants neither is found, so a secret
    // without a picture brings the erase question, which yesNo answers No.
    windows = std::make_unique<ProgramWindows>(folder.path());
    makePicture(QStringLiteral("Code.bmp"));
    whenVisible(windows->GraphPass, [&] { windows->GraphPass.done(QDialog::Rejected); });
    start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MsgKind::Confirmation);
    EXPECT_FALSE(windows->MainForm.isVisible());
    EXPECT_EQ(vaultBytes(), before);
}

TEST_F(ProgramStartTest, APictureWithoutSecretOpensTheSetupAndErasesNothing)
{
    // A picture and an unrelated section, but no secret. The gate opens setup without erasing, and
    // whileOpen proves the bytes are unchanged while the dialog is up.
    makePicture();
    storePictureName();
    {
        TIniFile ini(iniPath());
        ini.WriteEntry("autre", "clef", "valeur");
        ini.UpdateFile();
    }
    const std::string before = vaultBytes();
    std::string whileOpen;
    whenVisible(windows->GraphPass, [&] {
        whileOpen = vaultBytes();
        windows->GraphPass.done(QDialog::Rejected);
    });
    start();

    EXPECT_EQ(whileOpen, before);
    EXPECT_TRUE(refused());
    EXPECT_FALSE(windows->MainForm.isVisible());
    EXPECT_EQ(vaultBytes(), before);
}

TEST_F(ProgramStartTest, TheRightClicksOpenTheStoredTable)
{
    makePicture();
    storePictureName();
    // An empty first entry followed by a real one, which must be loaded as stored.
    const Entries stored { { "", "" }, { "Banque", "1234" } };
    storeTable(stored);
    storeSecret(kSecret);
    const std::string before = vaultBytes();
    // Each point is within 10 pixels of kSecret on both axes: 8 and 8 off, then 9 and 9 off.
    clickOnScreenWhenShown({ QPoint(48, 22), QPoint(141, 119) }); // within 10 pixels on both axes

    start();

    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].text,
        QStringLiteral(
            "Kaldrino\r\rPour pouvoir accèder à votre liste de mots de passe,\r"
            "faites maintenant vos clics secrets sur votre image code.\r"
            "Quand vous aurez fini vos clics secrets, appuyez sur la touche ECHAP de votre clavier."));
    EXPECT_EQ(messages[0].kind, MsgKind::Information);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(windows->ShowGraph.Mode, QStringLiteral("verif"));
    EXPECT_EQ(windows->ShowGraph.ImagePath, folder.file(kPicture));
    expectOpenWindow(stored); // an empty first entry, but not the only one: no sample
    EXPECT_EQ(vaultBytes(), before) << "granting access writes nothing";
}

// Wrong clicks: the user is asked whether to try again. "&Oui" shows the
// picture again at once, without the information message; "&Non" or a
// closed box ends the program with no other box. Nothing is written.
TEST_F(ProgramStartTest, WrongClicksCanBeTriedAgainOrEndTheProgram)
{
    // The second point is 11 pixels off on x, so access is refused.
    const Points wrong { QPoint(40, 30), QPoint(161, 110) };
    const QString question
        = QStringLiteral("Accès refusé.\r\rVoulez-vous recommencer la saisie de vos clics ?");
    const Entries stored { { "Banque", "1234" } };
    const struct {
        const char* name;
        std::vector<Points> showings; // the clicks made at each showing of the screen
        std::vector<MsgResult> answers; // to each question, in turn
        bool opens;
    } cases[] = {
        { "wrong, Oui, right", { wrong, kSecret }, { MsgResult::Yes }, true },
        { "wrong, Oui, none, Oui, right", { wrong, {}, kSecret }, { MsgResult::Yes, MsgResult::Yes }, true },
        { "wrong, Non", { wrong }, { MsgResult::No }, false },
        { "wrong, box closed", { wrong }, { MsgResult::Cancel }, false },
        { "wrong, Oui, wrong, Non", { wrong, wrong }, { MsgResult::Yes, MsgResult::No }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        windows = std::make_unique<ProgramWindows>(folder.path());
        QFile::remove(iniPath());
        makePicture();
        storePictureName();
        storeTable(stored);
        storeSecret(kSecret);
        const std::string before = vaultBytes();
        std::size_t answered = 0;
        // Each case answers its questions in turn and any further one with No. OK-only boxes get
        // Ok.
        setMessageSeamForTesting([&](const MessageRecord& message) {
            messages.push_back(message);
            if (message.buttons == MsgButtons::Ok)
                return MsgResult::Ok;
            return answered < c.answers.size() ? c.answers[answered++] : MsgResult::No;
        });
        std::vector<QString> modes;
        clickAtEachShowing(c.showings, modes);

        start();

        // The screen showed once per planned showing, each time to verify.
        EXPECT_EQ(modes, std::vector<QString>(c.showings.size(), QStringLiteral("verif")));
        // Yes brings the screen back without repeating the instructions, so the count is one plus
        // the number of questions.
        ASSERT_EQ(messages.size(), 1 + c.answers.size())
            << "the information message once, a question after each refusal, and nothing else";
        EXPECT_EQ(messages[0].kind, MsgKind::Information);
        for (std::size_t i = 1; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].text.toStdString(), question.toStdString());
            EXPECT_EQ(messages[i].kind, MsgKind::Confirmation);
            EXPECT_EQ(messages[i].buttons, MsgButtons::YesNo);
        }
        if (c.opens) {
            expectOpenWindow(stored);
        } else {
            EXPECT_FALSE(windows->MainForm.Fields.AccessGranted);
            EXPECT_FALSE(windows->MainForm.isVisible());
        }
        EXPECT_EQ(vaultBytes(), before);
    }
}

// --- an encrypted vault -------------------------------------------------------

class EncryptedStart : public ProgramStartTest {
protected:
    void SetUp() override
    {
        // The base SetUp installs the seam and windows first. Then the picture and a sealed vault
        // replace the plain secret.
        ProgramStartTest::SetUp();
        makePicture();
        storePictureName();
        // Kept in code, so a test can type it back into the recovery form.
        code = NewRecoveryCode();
        SealedVault vault = SealedVault::create(kSecret, QSize(200, 150), code, InteractiveKdfParams());
        TIniFile ini(iniPath());
        // Writes kTable into the sealed section through the vault just created.
        vault.write(ini, kTable);
        ini.UpdateFile();
    }

    // Row 0 holds the headings, and row 1 holds non-ASCII characters written as escapes.
    const PlainTable kTable { { QStringLiteral("Description"), QStringLiteral("Mot de passe") },
        { QStringLiteral("\u00C9t\u00E9 \u2603"), QStringLiteral("\u6F22\u5B57-p\u0142ug") } };
    QString code;
};

// The clicks open it; the table takes what the scrambled vault could not
// hold, and the window saves it encrypted again.
TEST_F(EncryptedStart, ItsClicksOpenItAndTheTableIsSavedEncrypted)
{
    // 10 pixels off on both axes, still accepted.
    clickOnScreenWhenShown({ QPoint(50, 20), QPoint(140, 120) }); // 10 pixels off on both axes

    start();

    TMainForm& form = windows->MainForm;
    ASSERT_TRUE(form.Fields.AccessGranted);
    ASSERT_NE(form.Fields.Sealed, nullptr);
    EXPECT_EQ(form.Grille->cell(0, 1), kTable[1][0]);
    EXPECT_EQ(form.Grille->cell(1, 1), kTable[1][1]);
    // The edit is made and then saved by closing the window.
    form.Grille->setCell(1, 1, QStringLiteral("\u2603\u2603"));
    form.close();

    const TIniFile ini(iniPath());
    // After the save no plain secret is left. The sealed section reopens with the same clicks and
    // holds the edit.
    EXPECT_FALSE(ini.SectionHasKeys(vault::SecretSection()));
    const SealedHeader header = ReadSealedSection(ini);
    const std::optional<SealedVault> reopened = SealedVault::unlockWithClicks(header, kSecret);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->openTable(header)[1][1], QStringLiteral("\u2603\u2603"));
}

// A damaged section is named, access refused, nothing written; no click
// is asked for.
TEST_F(EncryptedStart, ADamagedSectionIsNamedAndNothingIsWritten)
{
    {
        TIniFile ini(iniPath());
        std::string part = ini.ReadEntry(vault::kSealedSection, "table1");
        // Puts 'A' in the middle character, or 'B' if it was already 'A', so the stored part
        // always changes.
        part[part.size() / 2] = part[part.size() / 2] == 'A' ? 'B' : 'A';
        ini.WriteEntry(vault::kSealedSection, "table1", part);
        ini.UpdateFile();
    }
    const std::string before = vaultBytes();

    start();

    // An error box naming the damage, then the refusal. The click screen never opens.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("Le tableau chiffré de ") + iniPath() + QStringLiteral(" est endommagé")))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(refused());
    EXPECT_FALSE(windows->ShowGraph.isVisible());
    EXPECT_EQ(vaultBytes(), before);
}

// Wrong clicks not tried again: the recovery code is offered. A wrong code
// says so and ends the program; the right one opens the setup dialog, box
// ticked, whose Quit leaves the vault as it was.
TEST_F(EncryptedStart, AfterWrongClicksTheRecoveryCodeIsOffered)
{
    // The wrong code first, then the right one, each with fresh windows on the same sealed vault.
    for (const bool right : { false, true }) {
        SCOPED_TRACE(right ? "the right code" : "a wrong code");
        messages.clear();
        windows = std::make_unique<ProgramWindows>(folder.path());
        const std::string before = vaultBytes();
        std::vector<QString> asked;
        // asked[0] is the instructions, asked[1] the try-again question (answered No), and
        // asked[2] the recovery offer (answered Yes). Any later question, such as Quit's
        // confirmation, also gets Yes.
        setMessageSeamForTesting([&](const MessageRecord& message) {
            messages.push_back(message);
            asked.push_back(message.text);
            if (message.buttons == MsgButtons::Ok)
                return MsgResult::Ok;
            // No to trying the clicks again, yes to the code, yes to Quit.
            return message.text.startsWith(QStringLiteral("Accès refusé.")) ? MsgResult::No : MsgResult::Yes;
        });
        // 21 pixels off on x, so refused.
        clickOnScreenWhenShown({ QPoint(61, 30), QPoint(150, 110) });
        bool setupShown = false;
        bool boxTicked = false;
        // Polled rather than waited for: the window opens inside the gate's
        // own modal loops.
        QTimer poll;
        poll.setInterval(20);
        // Fills whichever modal window is up. The recovery form gets the code in lower case, or a
        // fixed wrong code. The setup dialog is noted with its box state and then quit, which
        // stops the timer.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* entry = qobject_cast<TRecoveryEntryForm*>(modal)) {
                entry->Edit1->setText(
                    right ? code.toLower() : QStringLiteral("ACDE-FHJK-MNPR-TVWX-Y346-79AC"));
                entry->Button1->click();
            } else if (modal == &windows->GraphPass) {
                poll.stop();
                setupShown = true;
                boxTicked = windows->GraphPass.CheckBox1->isChecked();
                windows->GraphPass.Button6->click();
            }
        });
        poll.start();

        start();

        ASSERT_GE(asked.size(), 3u);
        EXPECT_EQ(asked[2], QStringLiteral("Voulez-vous ouvrir le tableau avec votre code de secours ?"));
        // The right code opens setup with the box ticked. Quit, confirmed with Yes, requests
        // termination, and the flag is reset for any later iteration.
        if (right) {
            EXPECT_TRUE(setupShown);
            EXPECT_TRUE(boxTicked);
            EXPECT_TRUE(TerminationRequested());
            resetTerminationForTesting();
        } else {
            EXPECT_EQ(asked.back(), QStringLiteral("Ce code de secours n'ouvre pas le tableau."));
        }
        EXPECT_FALSE(windows->MainForm.Fields.AccessGranted);
        EXPECT_EQ(vaultBytes(), before);
    }
}

TEST_F(ProgramStartTest, ATableThatDoesNotDecodeStillOpensTheWindow)
{
    makePicture();
    storePictureName();
    storeTable({ { "Banque", "1234" }, { "Forum", "azerty" } });
    storeSecret(kSecret);
    {
        TIniFile ini(iniPath());
        // Written raw rather than through EncryptText, so this one cell fails to decode. The
        // window still opens, with the second password empty, after an error box.
        ini.WriteEntry(vault::SecretSection(), EncryptText("c1l2"), "12x45");
        ini.UpdateFile();
    }
    clickOnScreenWhenShown(kSecret);

    start();

    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].kind, MsgKind::Error);
    expectOpenWindow({ { "Banque", "1234" }, { "Forum", "" } });
}

// A stored row count that can't be read: every stored entry row is loaded
// and the user is told, once the table is in. A count that is absent
// beside stored entries is the same: the sample must not take the place of
// the first entry, which the next save would write over.
TEST_F(ProgramStartTest, AnUnreadableRowCountIsReportedAfterTheLoad)
{
    const Entries stored { { "Banque", "1234" }, { "Forum", "azerty" }, { "Poste", "" } };
    for (const bool absent : { false, true }) {
        SCOPED_TRACE(absent ? "count absent" : "count damaged");
        messages.clear();
        windows = std::make_unique<ProgramWindows>(folder.path());
        QFile::remove(iniPath());
        makePicture();
        storePictureName();
        storeSecret(kSecret);
        // Absent: cells are written one at a time with no row count. Damaged: the count under
        // "lignes" is overwritten with raw text that does not decode.
        if (absent) {
            storePlain("c0l0", "Description");
            storePlain("c1l0", "Mot de passe");
            for (int r = 0; r < int(stored.size()); ++r) {
                storePlain("c0l" + std::to_string(r + 1), stored[r].first);
                storePlain("c1l" + std::to_string(r + 1), stored[r].second);
            }
        } else {
            storeTable(stored);
            TIniFile ini(iniPath());
            ini.WriteEntry(vault::SecretSection(), EncryptText("lignes"), "12x45");
            ini.UpdateFile();
        }
        clickOnScreenWhenShown(kSecret);

        start();

        // The instructions, then one warning after the table is loaded, counting the 3 rows found.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1].kind, MsgKind::Warning);
        EXPECT_EQ(messages[1].buttons, MsgButtons::Ok);
        EXPECT_EQ(messages[1].text.toStdString(),
            QStringLiteral(
                "Le nombre de lignes enregistré pour votre liste de mots de passe était illisible.\r"
                "3 lignes ont été retrouvées dans le fichier et chargées.\r\rDes lignes supprimées "
                "auparavant peuvent réapparaître : vérifiez votre liste.")
                .toStdString());
        expectOpenWindow(stored);
    }
}

TEST(RecountedRowsWarning, CountsInFrench)
{
    // Zero gets its own sentence, and one is singular, unlike 1500.
    EXPECT_TRUE(RecountedRowsWarning(0).contains(
        QStringLiteral("\rAucune ligne n'a été retrouvée dans le fichier.\r")));
    EXPECT_TRUE(RecountedRowsWarning(1).contains(
        QStringLiteral("\r1 ligne a été retrouvée dans le fichier et chargée.\r")));
    EXPECT_TRUE(RecountedRowsWarning(1500).contains(QStringLiteral("\r1500 lignes ont été retrouvées")));
}

// Quit in the setup dialog during the gate: the real confirmation box is
// answered "&Oui" and everything after it must give way at once.
TEST_F(ProgramStartTest, QuitDuringTheGateEndsTheProgram)
{
    // No seam here, so the real Qt message box opens and is answered through its button.
    setMessageSeamForTesting({});
    whenVisible(windows->GraphPass, [this] {
        // 50 ms after Quit is pressed, the confirmation box should be the active modal widget. Its
        // "&Oui" button is clicked.
        QTimer::singleShot(50, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("&Oui"))
                    button->click();
            }
        });
        QTest::mouseClick(windows->GraphPass.Button6, Qt::LeftButton);
    });

    bool stuck = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If anything is still waiting after 10 s, this closes every modal and leaves the loop with 1,
    // which the checks below catch.
    QObject::connect(&watchdog, &QTimer::timeout, [&stuck] {
        stuck = true;
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        QCoreApplication::exit(1);
    });
    watchdog.start(10000);
    // Started from inside exec, so the gate runs in a live event loop, which the termination ends
    // with 0.
    QTimer::singleShot(0, &windows->MainForm, [this] { start(); });

    const int result = QApplication::exec();

    EXPECT_FALSE(stuck) << "a box was left waiting";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(TerminationRequested());
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className() << " still shown";
    // The vault file must not exist, since the program ended before any save.
    EXPECT_FALSE(QFile::exists(iniPath())) << "nothing saved";
}

} // namespace

namespace {

// Quit in the setup dialog opened from the table window: the table was
// saved before the dialog opened, and nothing is written after.
TEST_F(ProgramStartTest, QuitFromTheTableWindowEndsWithoutAnotherSave)
{
    setMessageSeamForTesting([this](const MessageRecord& message) {
        messages.push_back(message);
        // Every question gets Yes, including Quit's confirmation.
        return message.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes;
    });
    makePicture();
    storePictureName();
    storeTable({ { "Banque", "1234" } });
    storeSecret(kSecret);
    clickOnScreenWhenShown(kSecret);

    std::string whileOpen;
    // Inside the event loop: start with the right clicks, then change a password. The setup
    // callback is registered before Button4 opens the dialog. It copies the vault's bytes as they
    // are while the dialog is open and then quits.
    QTimer::singleShot(0, &windows->MainForm, [this, &whileOpen] {
        start();
        TMainForm& form = windows->MainForm;
        form.Grille->setCell(1, 1, QStringLiteral("changé"));
        whenVisible(windows->GraphPass, [this, &whileOpen] {
            whileOpen = vaultBytes();
            QTest::mouseClick(windows->GraphPass.Button6, Qt::LeftButton);
        });
        QTest::mouseClick(form.Button4, Qt::LeftButton);
    });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(TerminationRequested());
    // Nothing is written between the dialog opening and the end of the program.
    EXPECT_EQ(vaultBytes(), whileOpen);
    MemoryTable stored;
    LoadTable(iniPath(), stored);
    // The entry comes back as a std::string, so the accented letter is compared as the single byte
    // the table holds, not as UTF-8.
    const Entries expected { { "Banque", "chang\xe9" } };
    EXPECT_EQ(stored.entries(), expected);
}

} // namespace
