/*
 * Runs the dialog that sets up the click secret. The user chooses a picture, which is copied into
 * the program's folder under a free name, records clicks on it through the picture screen, tests
 * them, then presses OK. Until OK, everything chosen or recorded stays in the dialog's members. At
 * OK, DecideVaultChange picks whether to store the secret scrambled, encrypt, rewrap, keep or
 * decrypt the vault. RefreshButtons rereads the vault at each step, so the buttons follow the
 * file. Whatever the result, done deletes the copies the vault does not name and wipes the
 * recorded clicks.
 */
#include "secret/sgraphpass.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <algorithm>

#include "base/cp1252.h"
#include "base/filecopy.h"
#include "base/filesystem.h"
#include "base/kaldrinoerror.h"
#include "secret/chooser/picturechooser.h"
#include "secret/clickverifier.h"
#include "secret/mypicturesfolder.h"
#include "secret/picturefile.h"
#include "secret/picturelocation.h"
#include "secret/picturename.h"
#include "secret/recoverycodeform.h"
#include "secret/sealedverifier.h"
#include "secret/setupresources.h"
#include "secret/setupsteps.h"
#include "secret/sshowgraph.h"
#include "shell/clickhandler.h"
#include "shell/errordisplay.h"
#include "shell/fonts.h"
#include "shell/mainformfields.h"
#include "shell/messagebox.h"
#include "shell/termination.h"
#include "shell/waitcursor.h"
#include "shell/windowframe.h"
#include "vault/inifile.h"
#include "vault/kdfcalibration.h"
#include "vault/plaintableaccess.h"
#include "vault/recoverycode.h"
#include "vault/sealedsection.h"
#include "vault/sealedvault.h"
#include "vault/secretclicks.h"
#include "vault/tablestore.h"
#include "vault/vaultlayout.h"

namespace {

// A message's lines, joined by a single carriage return.
QString lines(std::initializer_list<const char*> texts)
{
    QStringList joined;
    for (const char* text : texts)
        joined.append(QString::fromUtf8(text));
    return joined.join(QChar(13));
}

QString EncryptedNotice()
{
    return lines({ "Le tableau est maintenant chiffré.",
        "Les copies du fichier kaldrino.ini faites avant aujourd'hui contiennent encore vos mots de passe "
        "sous une forme simplement brouillée : il est prudent de changer les plus importants." });
}

QString DecryptQuestion()
{
    return lines({ "Le tableau ne sera plus chiffré : toute personne qui obtiendra une copie du fichier "
                   "kaldrino.ini pourra lire vos mots de passe.",
        "", "Voulez-vous continuer ?" });
}

QString CellsOnlyEncryptionKeepsMessage(const std::vector<CellPlace>& cells)
{
    QStringList named;
    for (const CellPlace& cell : cells) {
        // At most ten cells are named. With 13 cells, the eleventh line reads "et 3 autres" and
        // the loop stops.
        if (named.size() == 10) {
            named.append(QStringLiteral("et %1 autres").arg(cells.size() - 10));
            break;
        }
        named.append(
            QStringLiteral("ligne %1, %2")
                .arg(cell.row)
                .arg(cell.column == 0 ? QStringLiteral("Description") : QStringLiteral("Mot de passe")));
    }
    return QStringLiteral("Ces cellules ne peuvent pas être enregistrées sans chiffrement (caractères "
                          "inconnus de Windows-1252, ou plus de 255 caractères) :")
        + QChar(13) + named.join(QChar(13)) + QChar(13) + QChar(13)
        + QStringLiteral("Modifiez-les, puis recommencez.");
}

ShownPicture recordedPicture(const RecordedClicks& recorded)
{
    // Carries only the size and orientation the clicks were recorded at; the points are passed
    // separately.
    return ShownPicture(recorded.shownSize, recorded.orientation);
}

QPixmap padlockPicture()
{
    // The padlock is read from a compiled resource, which has to be registered before the first
    // read.
    initSetupResources();
    // The padlock is drawn once into a transparent 48 x 64 image, the size given to Image1.
    QImage image(48, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(QStringLiteral(":/setup/padlock.svg")).render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& text, const QRect& bounds)
{
    auto* button = new QPushButton(text, parent);
    // No button ever becomes the default: keyPressEvent gives Enter to the focused button instead.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(bounds);
    return button;
}

} // namespace

TGraphPass::TGraphPass(MainFormFields& mainForm, TShowGraph& showGraph, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_mainForm(mainForm)
    , m_showGraph(showGraph)
{
    setObjectName(QStringLiteral("GraphPass"));
    setWindowTitle(
        QStringLiteral("Kaldrino - Code secret visuel pour l'accès à votre liste de mots de passe"));
    setFixedSize(632, 453);
    setFont(dialogFont());
    QPalette face = palette();
    // The window background takes the button colour, so the dialog's face matches its buttons.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    buildControls();
    WindowFrame::install(*this, TitleBarButtons::None, FrameSizing::Fixed);
}

void TGraphPass::buildControls()
{
    // The bevel first, so that it lies under the steps it frames.
    Bevel2 = new QFrame(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel2->setGeometry(8, 80, 617, 313);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(padlockPicture());
    Image1->setGeometry(8, 8, 48, 64);

    const QFont stepFont = arialFont(15, true);

    Label2 = makeLabel(this,
        QStringLiteral("Configuration de l'accès protégé à votre liste de mots de passe grâce à une "
                       "image sur laquelle vous devrez cliquer à certains endroits définis par vous"),
        stepFont);
    Label2->setObjectName(QStringLiteral("Label2"));
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label2->setPalette(red);
    Label2->setWordWrap(true);
    Label2->setGeometry(72, 16, 553, 41);

    Label1 = makeLabel(this,
        QStringLiteral(
            "1. Choix de l'image qui va servir à définir l'accès protégé à votre liste de mots de passe"),
        stepFont);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    // Two bold lines of 15 pixels take 35 pixels with their descenders, two
    // more than the design's 33: grow downward rather than cut "passe".
    Label1->setGeometry(40, 96, 545, std::max(33, Label1->heightForWidth(545)));

    Button1 = makeButton(this, QStringLiteral("Parcourir..."), QRect(40, 138, 545, 25));
    Button1->setObjectName(QStringLiteral("Button1"));

    Label3 = makeLabel(this,
        QStringLiteral("2. Saisie des clics secrets sur l'image (autant de clics que vous voulez)"),
        stepFont);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(QRect(QPoint(40, 192), Label3->sizeHint()));

    Button2 = makeButton(this, QStringLiteral("Procéder à l'enregistrement..."), QRect(40, 218, 545, 25));
    Button2->setObjectName(QStringLiteral("Button2"));

    Label4 = makeLabel(this, QStringLiteral("3. Test de vos clics secrets"), stepFont);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(QRect(QPoint(40, 272), Label4->sizeHint()));

    Button3 = makeButton(this, QStringLiteral("Tester..."), QRect(40, 298, 545, 25));
    Button3->setObjectName(QStringLiteral("Button3"));

    Label5 = makeLabel(
        this, QStringLiteral("Si le test n'est pas concluant, repassez à l'étape 2"), dialogFont());
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(QRect(QPoint(40, 336), Label5->sizeHint()));

    Label6 = makeLabel(this,
        QStringLiteral("Quand vous êtes bien sûr de savoir refaire les clics, cliquez sur le bouton \"OK\""),
        dialogFont());
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setGeometry(QRect(QPoint(40, 352), Label6->sizeHint()));

    CheckBox1 = new QCheckBox(QStringLiteral("Chiffrer le tableau avec ce code secret"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFont(dialogFont());
    CheckBox1->setGeometry(40, 370, 545, 17);

    Button4 = makeButton(this, QStringLiteral("OK"), QRect(234, 408, 75, 25));
    Button4->setObjectName(QStringLiteral("Button4"));
    Button6 = makeButton(this, QStringLiteral("Quitter"), QRect(322, 408, 75, 25));
    Button6->setObjectName(QStringLiteral("Button6"));

    // Tab order follows the steps, from choosing the picture down to OK and Quitter.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, CheckBox1);
    setTabOrder(CheckBox1, Button4);
    setTabOrder(Button4, Button6);

    ConnectClick(Button1, this, &TGraphPass::Button1Click);
    ConnectClick(Button2, this, &TGraphPass::Button2Click);
    ConnectClick(Button3, this, &TGraphPass::Button3Click);
    ConnectClick(Button4, this, &TGraphPass::Button4Click);
    ConnectClick(Button6, this, &TGraphPass::Button6Click);

    OpenPictureDialog1 = new TOpenPictureDialog(this);
    OpenPictureDialog1->setObjectName(QStringLiteral("OpenPictureDialog1"));
}

QString TGraphPass::picturePath() const
{
    // A picture chosen in this showing lies in the program's folder under m_chosenName, either
    // copied there or already there.
    if (!m_chosenName.isEmpty())
        return m_mainForm.AppDir + m_chosenName;
    // A copy whose name differs from the stored one only in case is the
    // same picture, as it is to the gate.
    const QString found = LocatePicture(m_mainForm.AppDir, m_storedName);
    // When no such file exists, the stored name is returned as it stands, and RefreshButtons then
    // finds no file.
    return found.isEmpty() ? m_mainForm.AppDir + m_storedName : found;
}

void TGraphPass::RefreshButtons()
{
    {
        // The braces end the ini object's life before the buttons are worked out. The picture name
        // and whether a scrambled or sealed secret exists are reread at each refresh.
        TIniFile ini(vault::vaultPath(m_mainForm.AppDir));
        m_storedName = fromCp1252(ini.ReadEntry(vault::kConfigSection, vault::kImageKey));
        m_secretStored = ini.SectionHasKeys(vault::SecretSection()) || HasSealedSection(ini);
    }
    // ImageName is the picture this showing uses: the chosen one, or else the stored one.
    ImageName = m_chosenName.isEmpty() ? m_storedName : m_chosenName;
    SetupState state;
    state.picturePresent = FileExists(picturePath());
    state.pictureChosen = !m_chosenName.isEmpty();
    state.clicksRecorded = m_recorded.has_value();
    state.secretStored = m_secretStored;
    const SetupButtons buttons = DecideSetupButtons(state);
    Button2->setEnabled(buttons.record);
    Button3->setEnabled(buttons.test);
    Button4->setEnabled(buttons.accept);
}

void TGraphPass::FormShow()
{
    // Each showing starts with no chosen picture and no recording. The box is ticked only when the
    // vault is already encrypted.
    m_chosenName.clear();
    m_chosenFolder.clear();
    forgetRecording();
    CheckBox1->setChecked(vaultEncrypted());
    RefreshButtons();
}

void TGraphPass::Button1Click()
{
    // Before any choice in this showing, browsing starts in the folder the vault remembers; after
    // a choice, it starts in the folder last chosen.
    if (m_chosenFolder.isEmpty()) {
        TIniFile ini(vault::vaultPath(m_mainForm.AppDir));
        PictureFolder = fromCp1252(ini.ReadEntry(vault::kConfigSection, vault::kPictureFolderKey));
    } else {
        PictureFolder = m_chosenFolder;
    }
    // A remembered folder that no longer exists falls back to the user's pictures folder.
    OpenPictureDialog1->InitialDir = FolderExists(PictureFolder) ? PictureFolder : MyPicturesFolder();

    if (OpenPictureDialog1->Execute())
        takePicture(OpenPictureDialog1->FileName);
    // The buttons are refreshed even when the choice was cancelled or refused.
    RefreshButtons();
}

void TGraphPass::takePicture(const QString& chosen)
{
    // Without a slash, cut is -1: the whole path is then the name and the folder part is empty.
    const qsizetype cut = chosen.lastIndexOf(QLatin1Char('/'));
    const QString name = StorablePictureName(chosen.mid(cut + 1));
    if (IsReservedPictureName(name, QFileInfo(QCoreApplication::applicationFilePath()).fileName())) {
        MessageDlg(QStringLiteral("Le nom de l'image %1 est réservé aux fichiers de Kaldrino. Renommez "
                                  "l'image puis choisissez-la de nouveau.")
                       .arg(name),
            MsgKind::Warning, MsgButtons::Ok);
        return;
    }
    // A picture that cannot be shown would refuse every later start. What
    // the copy refuses (not a file, too large) is left to it: it says why.
    const QFileInfo source(chosen);
    if (source.isFile() && source.size() <= base::kMaxCopySize) {
        try {
            // A picture that decodes to an empty size is refused like one that does not decode at
            // all.
            if (LoadShowablePicture(chosen)->naturalSize().isEmpty())
                throw PictureError("Image vide");
        } catch (const PictureError& error) {
            MessageDlg(QStringLiteral("L'image %1 ne peut pas être affichée (%2). Choisissez-en une autre.")
                           .arg(QDir::toNativeSeparators(chosen), QString::fromStdString(error.message())),
                MsgKind::Warning, MsgButtons::Ok);
            return;
        }
    }
    // The picture the vault names already: nothing to copy, and its
    // stored clicks fit it again.
    const QString storedPath = LocatePicture(m_mainForm.AppDir, m_storedName);
    // The paths are compared canonically, so a link or another path to the same file counts too. A
    // recording is forgotten only when another picture had been chosen, because it was made on
    // that picture.
    if (!storedPath.isEmpty()
        && QFileInfo(chosen).canonicalFilePath() == QFileInfo(storedPath).canonicalFilePath()) {
        if (!m_chosenName.isEmpty())
            forgetRecording();
        m_chosenName.clear();
        m_chosenFolder = StorablePictureFolder(chosen.left(cut + 1));
        return;
    }
    QString pictureName = name;
    // When the file already lies in the program's folder under a name that needed no change, it is
    // used where it is and not copied.
    const bool inPlace = name == chosen.mid(cut + 1)
        && QFileInfo(chosen).canonicalPath() == QFileInfo(m_mainForm.AppDir).canonicalFilePath();
    if (!inPlace) {
        // Under a name no file of the folder has, whatever its case: the
        // copy never replaces the picture the stored secret uses.
        pictureName = FreePictureNameIn(m_mainForm.AppDir, name);
        try {
            // The copy lands under the free name, so no existing file is overwritten.
            base::copyFileOver(chosen, m_mainForm.AppDir + pictureName);
        } catch (const base::FileCopyError& error) {
            MessageDlg(QStringLiteral("Impossible de copier l'image ") + QDir::toNativeSeparators(chosen)
                    + QChar(13) + QString::fromStdString(error.message()),
                MsgKind::Warning, MsgButtons::Ok);
            return;
        }
        // The copy is remembered so that done can delete it if the vault does not end up naming
        // it.
        m_copies.append(pictureName);
    }
    m_chosenName = pictureName;
    m_chosenFolder = StorablePictureFolder(chosen.left(cut + 1));
    // Clicks recorded on another picture no longer fit this one.
    forgetRecording();
}

void TGraphPass::writeChosenPicture(TIniFile& ini) const
{
    // With no picture chosen, the vault keeps its stored picture name and folder.
    if (m_chosenName.isEmpty())
        return;
    ini.WriteEntry(vault::kConfigSection, vault::kPictureFolderKey, toCp1252(m_chosenFolder));
    ini.WriteEntry(vault::kConfigSection, vault::kImageKey, toCp1252(m_chosenName));
}

void TGraphPass::storeSecret()
{
    // With nothing new in this showing, the file is not written at all.
    if (m_chosenName.isEmpty() && !m_recorded)
        return;
    TIniFile ini(vault::vaultPath(m_mainForm.AppDir));
    writeChosenPicture(ini);
    if (m_recorded)
        WriteClickSecret(ini, *m_recorded);
    ini.UpdateFile();
}

bool TGraphPass::vaultEncrypted() const
{
    const TIniFile ini(vault::vaultPath(m_mainForm.AppDir));
    return HasSealedSection(ini);
}

bool TGraphPass::encryptVault()
{
    // The code is shown before anything is written. Closing its form leaves the vault untouched
    // and returns false, so the setup dialog stays open.
    const QString code = NewRecoveryCode();
    TRecoveryCodeForm codeForm(code, this);
    if (ExecModal(codeForm) != QDialog::Accepted)
        return false;

    const WaitCursor wait;
    const QString path = vault::vaultPath(m_mainForm.AppDir);
    // The table as the table window saved it before this dialog opened;
    // none yet at the first setup.
    PlainTable table { { QStringLiteral("Description"), QStringLiteral("Mot de passe") },
        { QString(), QString() } };
    {
        PlainTableAccess access(table);
        LoadTable(path, access);
    }
    // m_recorded is set here, because Encrypt is decided only when at least kMinEncryptingClicks
    // clicks were recorded.
    auto sealed = std::make_shared<SealedVault>(
        SealedVault::create(m_recorded->points, recordedPicture(*m_recorded), code, ClickKdfForNewVault()));
    {
        // One write: the encrypted table in, the scrambled section (table,
        // points, sizes, decoys) out whole, and with it the previous
        // versions, which would give away what the encryption protects.
        TIniFile ini(path);
        writeChosenPicture(ini);
        ini.ClearSection(vault::SecretSection());
        sealed->write(ini, table);
        ini.DeletePreviousVersions();
        ini.UpdateFile();
    }
    // The open vault passes to the main form only after the file has been written.
    m_mainForm.Sealed = std::move(sealed);
    MessageDlg(EncryptedNotice(), MsgKind::Warning, MsgButtons::Ok);
    return true;
}

void TGraphPass::rewrapVault()
{
    // Rewrapping needs the vault opened at start, because the table is decrypted with its current
    // key.
    if (!m_mainForm.Sealed)
        throw KaldrinoError("Le tableau chiffré n'est pas ouvert");
    const WaitCursor wait;
    TIniFile ini(vault::vaultPath(m_mainForm.AppDir));
    // The table is read under the current header before the key changes.
    const SealedHeader header = ReadSealedSection(ini);
    const PlainTable table = m_mainForm.Sealed->openTable(header);
    // Tried on a copy: a write that fails leaves the open vault as it was.
    auto sealed = std::make_shared<SealedVault>(m_mainForm.Sealed->copy());
    // The click key keeps the derivation settings the file already uses. m_recorded is set,
    // because RewrapEncrypted needs recorded clicks.
    sealed->rewrapForClicks(m_recorded->points, recordedPicture(*m_recorded), header.clickWrap.kdf);
    writeChosenPicture(ini);
    sealed->write(ini, table);
    // The previous versions hold the same data key under the old clicks,
    // which would open this file too.
    ini.DeletePreviousVersions();
    ini.UpdateFile();
    // The new copy replaces the open vault only after UpdateFile has returned.
    m_mainForm.Sealed = std::move(sealed);
}

bool TGraphPass::decryptVault()
{
    if (!m_mainForm.Sealed)
        throw KaldrinoError("Le tableau chiffré n'est pas ouvert");
    // No is the default answer; it keeps the vault encrypted and the dialog open.
    if (MessageDlg(DecryptQuestion(), MsgKind::Confirmation, MsgButtons::YesNoDefaultNo) != MsgResult::Yes)
        return false;
    const WaitCursor wait;
    TIniFile ini(vault::vaultPath(m_mainForm.AppDir));
    PlainTable table = m_mainForm.Sealed->openTable(ReadSealedSection(ini));
    // Cells that the scrambled form cannot hold stop the decryption before anything is written,
    // and the message names them.
    const std::vector<CellPlace> cells = CellsOnlyEncryptionKeeps(table);
    if (!cells.empty()) {
        MessageDlg(CellsOnlyEncryptionKeepsMessage(cells), MsgKind::Warning, MsgButtons::Ok);
        return false;
    }
    writeChosenPicture(ini);
    // Both sections are cleared before the plain table and the new clicks are written, so no
    // sealed data stays beside them. Decrypt is decided only with clicks recorded, so m_recorded
    // is set.
    ini.ClearSection(vault::kSealedSection);
    ini.ClearSection(vault::SecretSection());
    PlainTableAccess access(table);
    SaveTable(ini, access);
    WriteClickSecret(ini, *m_recorded);
    ini.UpdateFile();
    // The main form drops its open vault only once the file holds the plain table.
    m_mainForm.Sealed.reset();
    return true;
}

void TGraphPass::Button2Click()
{
    MessageDlg(
        lines({ "Cliquez maintenant dans un ordre précis à différents endroits de l'image pour définir votre "
                "code secret.",
            "Vous pouvez cliquer à autant d'endroits que vous le voulez.",
            "Conseil : 5 ou 6 clics devraient suffire ! Surtout, retenez bien où vous avez cliqué et "
            "dans quel ordre !",
            "Quand vous aurez fini vos clics secrets, appuyez sur la touche ECHAP de votre clavier." }),
        MsgKind::Information, MsgButtons::Ok);
    m_showGraph.Mode = ShowGraphMode::Record;
    // The screen records on the picture this showing uses, chosen or stored.
    m_showGraph.ImagePath = picturePath();
    ExecModal(m_showGraph);
    // A recording without a click keeps what there was.
    if (!m_showGraph.Recorded.points.empty()) {
        // A new recording replaces the old one and wipes it, so its test has to be passed again.
        forgetRecording();
        m_recorded = RecordedClicks { m_showGraph.Recorded.points, m_showGraph.Recorded.shownSize,
            m_showGraph.Recorded.orientation };
        // The screen's points are wiped once copied, so the screen keeps none of them.
        WipeClicks(m_showGraph.Recorded.points);
    }
    RefreshButtons();
}

void TGraphPass::Button3Click()
{
    MessageDlg(
        lines({ "Refaites maintenant vos clics secrets exactement dans le même ordre",
            "pour vérifier que vous savez saisir votre code secret.",
            "Quand vous aurez fini vos clics secrets, appuyez sur la touche ECHAP de votre clavier." }),
        MsgKind::Information, MsgButtons::Ok);
    m_showGraph.Mode = ShowGraphMode::Verify;
    m_showGraph.ImagePath = picturePath();
    const QString path = vault::vaultPath(m_mainForm.AppDir);
    // The test compares against this showing's recording first, then the sealed vault, and
    // otherwise the scrambled secret in the file.
    if (m_recorded) {
        m_showGraph.Verifier = RecordedSecretVerifier(*m_recorded);
    } else if (vaultEncrypted()) {
        const TIniFile ini(path);
        m_showGraph.Verifier
            = SealedSecretVerifier(ReadSealedSection(ini), [](std::shared_ptr<SealedVault>) {});
    } else {
        m_showGraph.Verifier = StoredSecretVerifier(path);
    }
    ExecModal(m_showGraph);
    // Released once the screen is closed, so no verifier outlives the test.
    m_showGraph.Verifier = nullptr;
    // Only a success on this showing's recording counts towards encrypting; a success against the
    // stored secret leaves m_recordingTested unset.
    if (m_recorded && m_showGraph.Recognized)
        m_recordingTested = true;
    if (m_showGraph.Recognized)
        MessageDlg(QStringLiteral("Bravo, le code secret a bien été reconnu !"), MsgKind::Information,
            MsgButtons::Ok);
    else
        MessageDlg(
            lines({ "Le code secret n'a pas été reconnu.",
                "Vous devriez retester ou recommencer la procédure d'enregistrement avec quelque chose "
                "de plus simple." }),
            MsgKind::Warning, MsgButtons::Ok);
}

void TGraphPass::Button4Click()
{
    // A write that fails leaves the previous secret in the vault and this
    // one in the dialog, to try again.
    SealingRequest request;
    request.encrypted = vaultEncrypted();
    request.boxTicked = CheckBox1->isChecked();
    request.clicksRecorded = m_recorded ? int(m_recorded->points.size()) : 0;
    request.recordingTested = m_recordingTested;
    // For example, an encrypted vault with the box ticked and no clicks recorded gives
    // KeepEncrypted: nothing is written and access is granted.
    switch (DecideVaultChange(request)) {
    case VaultChange::RefuseUntestedClicks:
        MessageDlg(
            QStringLiteral("Pour chiffrer le tableau, enregistrez un code secret d'au moins 5 clics, puis "
                           "testez-le avec succès."),
            MsgKind::Warning, MsgButtons::Ok);
        // A refusal returns with the dialog open and nothing written.
        return;
    case VaultChange::RefuseWithoutNewClicks:
        MessageDlg(
            QStringLiteral("Pour ne plus chiffrer le tableau, enregistrez un nouveau code secret, puis "
                           "testez-le."),
            MsgKind::Warning, MsgButtons::Ok);
        return;
    case VaultChange::StoreScrambled:
        storeSecret();
        break;
    case VaultChange::Encrypt:
        // A recovery code that was not confirmed keeps the dialog open, with nothing written.
        if (!encryptVault())
            return;
        break;
    case VaultChange::KeepEncrypted:
        break;
    case VaultChange::RewrapEncrypted:
        rewrapVault();
        break;
    case VaultChange::Decrypt:
        if (!decryptVault())
            return;
        break;
    }
    // This point is reached only after the chosen change has been written or, for KeepEncrypted,
    // needed no write.
    m_mainForm.AccessGranted = true;
    accept();
}

void TGraphPass::forgetRecording()
{
    // The points are wiped before the optional is emptied, so their memory holds them no longer.
    if (m_recorded)
        WipeClicks(m_recorded->points);
    m_recorded.reset();
    // A test that was passed belonged to the forgotten recording, so it no longer counts.
    m_recordingTested = false;
}

void TGraphPass::Button6Click()
{
    if (MessageDlg(
            QStringLiteral("Voulez-vous vraiment abandonner la configuration et quitter le programme ?"),
            MsgKind::Confirmation, MsgButtons::YesNo)
        == MsgResult::Yes)
        RequestTermination();
}

void TGraphPass::reject()
{
    // Only a requested termination may close the dialog this way; every other rejection, Escape
    // included, is ignored.
    if (TerminationRequested())
        QDialog::reject();
}

void TGraphPass::done(int result)
{
    // The vault is read again after any write by OK, to learn which picture it names now.
    QString stored;
    {
        TIniFile ini(vault::vaultPath(m_mainForm.AppDir));
        stored = fromCp1252(ini.ReadEntry(vault::kConfigSection, vault::kImageKey));
    }
    for (const QString& copy : std::as_const(m_copies)) {
        // Copies the vault does not name are removed, whether OK or termination closed the dialog;
        // the copy it names stays.
        if (copy != stored)
            QFile::remove(m_mainForm.AppDir + copy);
    }
    m_copies.clear();
    // State is cleared so that the next showing starts afresh, even before FormShow runs.
    m_chosenName.clear();
    m_chosenFolder.clear();
    forgetRecording();
    QDialog::done(result);
}

void TGraphPass::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The dialog is centred on the primary screen using its frame size, title bar included.
        const QRect area = screen->geometry();
        const QSize outer = frameGeometry().size();
        move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    }
    QDialog::showEvent(event);
    // The state is reset only once the window is being shown, so every showing starts from the
    // vault as it is then.
    FormShow();
}

void TGraphPass::closeEvent(QCloseEvent* event)
{
    // The dialog has no close box, yet a window manager or a compositor may
    // close it anyway (Alt+F4, its own menu): that is "Quitter", question
    // included. Yes has already closed it through the termination request.
    event->ignore();
    Button6Click();
}

void TGraphPass::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Escape is swallowed so that it never reaches QDialog, which would reject the dialog.
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No button is the default: Enter presses the focused one, if any.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}
