#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

#include "vault/secretstore.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class TIniFile;
class TOpenPictureDialog;
class TShowGraph;
struct MainFormFields;

// The secret setup dialog: choose the picture, record the clicks on it,
// test them, then OK. A picture chosen and clicks recorded in a showing are
// held by the dialog (the picture as a copy of its own in AppDir) and land
// in the vault together, in one write, when it is left with OK, and at no
// other moment: leaving it any other way keeps the previous secret working.
// Everything else is read again from the vault file and the file system;
// OK sets AccessGranted.
class TGraphPass : public QDialog {
    Q_OBJECT
public:
    TGraphPass(MainFormFields& mainForm, TShowGraph& showGraph, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QFrame* Bevel2;
    QPushButton* Button1; // "Parcourir...": choose the picture
    QPushButton* Button2; // "Procéder à l'enregistrement...": record the clicks
    QPushButton* Button3; // "Tester...": make the clicks again
    QPushButton* Button4; // "OK": keep the secret and open the table
    QPushButton* Button6; // "Quitter": leave the program
    QCheckBox* CheckBox1; // "Chiffrer le tableau avec ce code secret"
    TOpenPictureDialog* OpenPictureDialog1;

    QString PictureFolder;
    QString ImageName; // the showing's picture: the one chosen in it, else the stored one

    void RefreshButtons();
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button6Click();

    // Neither Escape nor the dialog's own cancel path closes it; only a
    // pending termination does.
    void reject() override;
    // Every way out: this showing's copies that the vault does not name are
    // removed, and what it held is forgotten.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    QString picturePath() const;
    // Copies the chosen file into AppDir under a name that replaces no file,
    // as the showing's picture.
    void takePicture(const QString& chosen);
    // Writes the showing's picture and clicks into the vault, in one write.
    void storeSecret();
    // The showing's picture, when one was chosen, into the open file.
    void writeChosenPicture(TIniFile& ini) const;
    // The vault's kind changed at OK; false when the user or a check
    // stopped it, the vault then as it was.
    bool encryptVault();
    void rewrapVault();
    bool decryptVault();
    bool vaultEncrypted() const;
    // Wipes the clicks of this showing's recording, and its test.
    void forgetRecording();

    MainFormFields& m_mainForm;
    TShowGraph& m_showGraph;

    QString m_storedName; // the picture the vault names
    bool m_secretStored = false;
    QString m_chosenName; // the picture chosen in this showing, empty for the stored one
    QString m_chosenFolder; // the folder it was chosen from
    std::optional<RecordedClicks> m_recorded; // clicks recorded in this showing, on ImageName
    bool m_recordingTested = false; // "Tester..." recognised m_recorded
    QStringList m_copies; // pictures this showing copied into AppDir
};
