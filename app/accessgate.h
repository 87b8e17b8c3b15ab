#pragma once

#include <QString>
#include <optional>

#include "shell/messagebox.h"
#include "vault/sealedsection.h"

class TGraphPass;
class TMainForm;
class TShowGraph;
struct MainFormFields;

// What the access gate does with the vault file as it finds it.
enum class GateBranch {
    Setup, // no usable secret yet: the setup dialog, nothing changed
    EraseAndSetup, // the picture is gone, the secret section holds no key: erase it, then setup
    // The picture is gone or cannot be shown, the section holds keys: erase
    // and setup only if the user agrees.
    AskBeforeErasing,
    Verify, // the information message, then the click-secret screen in "verif" mode
};

// The secret's picture as the gate finds it.
enum class GatePicture {
    Missing, // no file under its name, nor under a name differing only in case
    Unshowable, // a file that fails to load or to draw, or an empty picture
    Showable,
};

// picture and hasSecret are not looked at when there is no vault file.
GateBranch DecideGate(bool vaultExists, GatePicture picture, bool hasSecret);

// The message shown before the click-secret screen verifies.
QString VerifyInvitation();

// The question asked when the click-secret screen did not recognise the
// clicks.
QString RetryQuestion();

// Whether the answer to RetryQuestion shows the picture again; any other
// answer than "&Oui" (Escape, the close box) ends the program.
bool ShowAgainAfterRefusal(MsgResult answer);

// The question asked before a secret section holding keys is erased because
// its picture AppDir + pictureName is missing (pictureName is empty when the
// vault names no picture).
QString MissingPictureQuestion(const QString& appDir, const QString& pictureName);

// The question asked before a secret section holding keys is erased because
// its picture, the file at picturePath, cannot be shown; error is why, as
// the picture's loader reports it.
QString UnshowablePictureQuestion(const QString& picturePath, const QString& error);

// The warning shown after a load whose stored row count was unreadable.
QString RecountedRowsWarning(int entryRows);

// The click-secret screen in "verif" mode on the picture at picturePath,
// shown again after clicks it did not recognise for as long as the user
// answers "&Oui" to RetryQuestion. The clicks of an encrypted vault (sealed)
// must unwrap its data key, which fields.Sealed then holds; otherwise the
// vault's stored secret decides. Returns whether the clicks were
// recognised.
bool VerifyTheClicks(MainFormFields& fields, TShowGraph& showGraph, const QString& picturePath,
    const std::optional<SealedHeader>& sealed);

// Loads the vault's table into the window; what the load found amiss is
// shown once the table is in.
void LoadTheTable(TMainForm& mainForm);

// The main window's FormShow: decides from the vault file, shows the setup
// dialog or the click-secret screen, then either loads the table into the
// window or refuses access and closes the window, which ends the program.
// Wrong clicks may be tried again at once, as often as the user answers
// "&Oui". A user who declines to try again, or to erase a secret whose
// picture is missing or cannot be shown, ends the program too, with the
// vault as it was.
void RunAccessGate(TMainForm& mainForm, TGraphPass& graphPass, TShowGraph& showGraph);
