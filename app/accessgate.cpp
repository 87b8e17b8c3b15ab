#include "app/accessgate.h"

#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "base/cp1252.h"
#include "base/filesystem.h"
#include "base/kaldrinoerror.h"
#include "grid/stringgrid.h"
#include "secret/picturefile.h"
#include "secret/picturelocation.h"
#include "secret/recoveryentryform.h"
#include "secret/sealedverifier.h"
#include "secret/sgraphpass.h"
#include "secret/sshowgraph.h"
#include "shell/errordisplay.h"
#include "shell/messagebox.h"
#include "shell/termination.h"
#include "shell/waitcursor.h"
#include "ui/mainform.h"
#include "vault/inifile.h"
#include "vault/sealedsection.h"
#include "vault/sealedvault.h"
#include "vault/tablestore.h"
#include "vault/vaultlayout.h"

GateBranch DecideGate(bool vaultExists, GatePicture picture, bool hasSecret)
{
    if (!vaultExists)
        return GateBranch::Setup;
    if (picture == GatePicture::Missing)
        return hasSecret ? GateBranch::AskBeforeErasing : GateBranch::EraseAndSetup;
    if (!hasSecret)
        return GateBranch::Setup;
    return picture == GatePicture::Showable ? GateBranch::Verify : GateBranch::AskBeforeErasing;
}

QString VerifyInvitation()
{
    return QStringLiteral("Kaldrino") + QStringLiteral("\r\r")
        + QStringLiteral("Pour pouvoir accèder à votre liste de mots de passe,") + QStringLiteral("\r")
        + QStringLiteral("faites maintenant vos clics secrets sur votre image code.") + QStringLiteral("\r")
        + QStringLiteral(
            "Quand vous aurez fini vos clics secrets, appuyez sur la touche ECHAP de votre clavier.");
}

QString RetryQuestion()
{
    return QStringLiteral("Accès refusé.") + QStringLiteral("\r\r")
        + QStringLiteral("Voulez-vous recommencer la saisie de vos clics ?");
}

bool ShowAgainAfterRefusal(MsgResult answer)
{
    return answer == MsgResult::Yes;
}

namespace {

// What erasing costs, how to keep everything, and the question, after the
// first paragraph of a question about the secret's picture. hint, when not
// empty, tells how to bring the picture back before starting again.
QString erasingQuestion(const QString& why, const QString& hint)
{
    const QString lost = QStringLiteral(
        "Si vous continuez, votre liste de mots de passe et votre code secret graphique seront effacés "
        "définitivement.");
    const QString keep
        = QStringLiteral("Pour les garder, répondez Non : Kaldrino se fermera sans rien modifier.");
    const QString question = QStringLiteral(
        "Voulez-vous effacer votre liste de mots de passe et créer un nouveau code secret graphique ?");
    return why + QStringLiteral("\r\r") + lost + QStringLiteral("\r\r") + keep
        + (hint.isEmpty() ? QString() : QStringLiteral(" ") + hint) + QStringLiteral("\r\r") + question;
}

} // namespace

QString MissingPictureQuestion(const QString& appDir, const QString& pictureName)
{
    if (pictureName.isEmpty()) {
        return erasingQuestion(QStringLiteral("Le fichier ") + vault::vaultPath(appDir)
                + QStringLiteral(" ne nomme pas l'image de votre code secret graphique."),
            QString());
    }
    return erasingQuestion(QStringLiteral("L'image de votre code secret graphique est introuvable :")
            + QStringLiteral("\r") + appDir + pictureName,
        QStringLiteral("Remettez ensuite l'image dans le dossier du programme, sous ce nom, puis relancez "
                       "Kaldrino."));
}

QString UnshowablePictureQuestion(const QString& picturePath, const QString& error)
{
    return erasingQuestion(
        QStringLiteral("L'image de votre code secret graphique ne peut pas être affichée :")
            + QStringLiteral("\r") + picturePath + QStringLiteral("\r") + errorBoxText(error),
        QStringLiteral("Remplacez ensuite ce fichier par une copie intacte de l'image, sous le même nom, "
                       "puis relancez Kaldrino."));
}

QString RecountedRowsWarning(int entryRows)
{
    QString found;
    if (entryRows == 0)
        found = QStringLiteral("Aucune ligne n'a été retrouvée dans le fichier.");
    else if (entryRows == 1)
        found = QStringLiteral("1 ligne a été retrouvée dans le fichier et chargée.");
    else
        found = QStringLiteral("%1 lignes ont été retrouvées dans le fichier et chargées.").arg(entryRows);
    return QStringLiteral("Le nombre de lignes enregistré pour votre liste de mots de passe était illisible.")
        + QStringLiteral("\r") + found + QStringLiteral("\r\r")
        + QStringLiteral("Des lignes supprimées auparavant peuvent réapparaître : vérifiez votre liste.");
}

namespace {

// Why the click-secret screen could not show the picture at path, or empty
// when it can: loaded and drawn once, as the screen will, and not empty.
QString whyNotShowable(const QString& path)
{
    try {
        if (!LoadShowablePicture(path)->naturalSize().isEmpty())
            return QString();
        return QStringLiteral("Image vide");
    } catch (const PictureError& error) {
        return QString::fromStdString(error.message());
    }
}

// The secret, scrambled or encrypted, with the table it guards.
void eraseSecretSection(const QString& iniPath)
{
    TIniFile ini(iniPath);
    ini.ClearSection(vault::SecretSection());
    ini.ClearSection(vault::kSealedSection);
    ini.UpdateFile();
}

// After clicks that did not open an encrypted vault: the recovery code, if
// the user has it. The right code opens the table, then the setup dialog,
// box ticked, for new clicks; its Quit leaves the vault as it was. Returns
// false when the program is to end.
bool offerTheRecoveryCode(
    MainFormFields& fields, TGraphPass& graphPass, const SealedHeader& header, QWidget* parent)
{
    if (MessageDlg(QStringLiteral("Voulez-vous ouvrir le tableau avec votre code de secours ?"),
            MsgKind::Confirmation, MsgButtons::YesNo)
        != MsgResult::Yes)
        return false;
    TRecoveryEntryForm entry(parent);
    if (ExecModal(entry) != QDialog::Accepted)
        return false;
    std::optional<SealedVault> opened;
    {
        const WaitCursor wait;
        opened = SealedVault::unlockWithRecoveryCode(header, entry.Edit1->text());
    }
    if (!opened) {
        MessageDlg(
            QStringLiteral("Ce code de secours n'ouvre pas le tableau."), MsgKind::Warning, MsgButtons::Ok);
        return false;
    }
    fields.Sealed = std::make_shared<SealedVault>(std::move(*opened));
    ExecModal(graphPass);
    if (!fields.AccessGranted) {
        fields.Sealed.reset();
        return false;
    }
    return true;
}

// Returns false when the user chose to end, keeping the secret whose
// picture is missing or declining to try the clicks again: the program is
// then to end with the vault as it was, without another box.
bool askForTheSecret(MainFormFields& fields, TGraphPass& graphPass, TShowGraph& showGraph)
{
    const bool vaultExists = FileExists(fields.IniPath);
    QString pictureName;
    bool hasSecret = false;
    QString picturePath;
    GatePicture picture = GatePicture::Missing;
    QString pictureError;
    std::optional<SealedHeader> sealed;
    if (vaultExists) {
        {
            const TIniFile ini(fields.IniPath);
            pictureName = fromCp1252(ini.ReadEntry(vault::kConfigSection, vault::kImageKey));
            // A file that holds the encrypted section is an encrypted vault,
            // whatever else it holds; a damaged one is refused here, with
            // its file named, and nothing is written.
            if (HasSealedSection(ini))
                sealed = ReadSealedSection(ini);
            hasSecret = sealed || ini.SectionHasKeys(vault::SecretSection());
        }
        picturePath = LocatePicture(fields.AppDir, pictureName);
        // Without a secret the setup dialog opens whatever the picture holds.
        if (!picturePath.isEmpty() && hasSecret)
            pictureError = whyNotShowable(picturePath);
        if (!picturePath.isEmpty())
            picture = pictureError.isEmpty() ? GatePicture::Showable : GatePicture::Unshowable;
    }

    switch (DecideGate(vaultExists, picture, hasSecret)) {
    case GateBranch::AskBeforeErasing:
        if (MessageDlg(picture == GatePicture::Unshowable
                    ? UnshowablePictureQuestion(picturePath, pictureError)
                    : MissingPictureQuestion(fields.AppDir, pictureName),
                MsgKind::Confirmation, MsgButtons::YesNoDefaultNo)
            != MsgResult::Yes)
            return false;
        eraseSecretSection(fields.IniPath);
        ExecModal(graphPass);
        break;
    case GateBranch::EraseAndSetup:
        eraseSecretSection(fields.IniPath);
        ExecModal(graphPass);
        break;
    case GateBranch::Setup:
        ExecModal(graphPass);
        break;
    case GateBranch::Verify:
        MessageDlg(VerifyInvitation(), MsgKind::Information, MsgButtons::Ok);
        fields.AccessGranted = VerifyTheClicks(fields, showGraph, picturePath, sealed);
        if (!fields.AccessGranted)
            return sealed && offerTheRecoveryCode(fields, graphPass, *sealed, &showGraph);
        break;
    }
    return true;
}

} // namespace

bool VerifyTheClicks(MainFormFields& fields, TShowGraph& showGraph, const QString& picturePath,
    const std::optional<SealedHeader>& sealed)
{
    showGraph.ImagePath = picturePath;
    showGraph.Mode = ShowGraphMode::Verify;
    if (sealed) {
        showGraph.Verifier = SealedSecretVerifier(
            *sealed, [&fields](std::shared_ptr<SealedVault> opened) { fields.Sealed = std::move(opened); });
    }
    bool recognized = false;
    for (;;) {
        ExecModal(showGraph);
        recognized = showGraph.Recognized;
        if (recognized
            || !ShowAgainAfterRefusal(MessageDlg(RetryQuestion(), MsgKind::Confirmation, MsgButtons::YesNo)))
            break;
    }
    showGraph.Verifier = nullptr;
    return recognized;
}

// The window opens on the table all the same.
void LoadTheTable(TMainForm& mainForm)
{
    TableLoadNotice notice;
    try {
        notice = mainForm.LoadTable();
    } catch (const TableCellError& error) {
        ShowException(error);
        notice = error.notice();
    }
    if (notice.rowCountUnreadable)
        MessageDlg(RecountedRowsWarning(notice.entryRows), MsgKind::Warning, MsgButtons::Ok);
}

void RunAccessGate(TMainForm& mainForm, TGraphPass& graphPass, TShowGraph& showGraph)
{
    MainFormFields& fields = mainForm.Fields;
    fields.IniPath = vault::vaultPath(fields.AppDir);

    // An error here (the vault cannot be rewritten, say) must not leave the
    // program running without a window: it is shown, and access is refused
    // unless it was granted already.
    bool userEnded = false;
    try {
        userEnded = !askForTheSecret(fields, graphPass, showGraph);
    } catch (const std::exception& error) {
        ShowException(error);
    }

    if (userEnded) {
        mainForm.close();
        return;
    }
    if (!fields.AccessGranted) {
        MessageDlg(QStringLiteral("Accès refusé."), MsgKind::Warning, MsgButtons::Ok);
        mainForm.close();
        return;
    }

    mainForm.ApplyVaultLimits();
    LoadTheTable(mainForm);

    StringGrid& grid = *mainForm.Grille;
    if (grid.rowCount() == 2 && grid.cell(0, 1).isEmpty() && grid.cell(1, 1).isEmpty()) {
        grid.setCell(0, 1, QStringLiteral("Messagerie"));
        grid.setCell(1, 1, QStringLiteral("plivor"));
    }
    grid.setFocus();
    mainForm.Button3->setEnabled(grid.row() > 1);
}
