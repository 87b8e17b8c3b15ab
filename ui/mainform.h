#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "shell/mainformfields.h"
#include "ui/autosave.h"
#include "vault/tablestore.h"

class FindField;
class LockDelayMenu;
class QAction;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class StringGrid;
class TUrlLabel;

// The password list window: the table in its grid, Add, Delete, the way to
// the setup dialog, and the saves that go with them. It is the program's
// main window; closing it ends the program.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    // appDir is the executable's folder, ending in a separator.
    explicit TMainForm(const QString& appDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    StringGrid* Grille;
    QPushButton* Button1; // "Fermer": save and close
    QPushButton* Button2; // "Ajouter": a new row, saved
    QPushButton* Button3; // "Supprimer...": the current row, after a question
    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Image1;
    QPushButton* Button4; // "Modifier le code secret graphique...": the setup dialog
    QLabel* Label2;
    TUrlLabel* UrlLabel1;
    FindField* Edit1; // "Rechercher (Ctrl+F)": shows the entries it finds

    MainFormFields Fields;

    // The access gate, run by FormShow; installed by the program entry.
    std::function<void()> onFormShow;

    // The setup dialog that "Modifier le code secret graphique..." opens.
    void setGraphPass(QDialog* dialog) { m_graphPass = dialog; }

    // The table's trips to and from the vault file AppDir + "kaldrino.ini":
    // encrypted with Fields.Sealed's data key when the vault is encrypted,
    // scrambled otherwise.
    void SaveTable();
    // Every change the user makes in the grid is saved at once, through the
    // same save, a second's changes together (ui/autosave.h); a failure is
    // shown once and tried again at the next change and at close.
    AutoSave& autoSave() { return *m_autoSave; }
    TableLoadNotice LoadTable();
    // Lets the cell editor take what the vault's kind can keep; called
    // again whenever the kind changes.
    void ApplyVaultLimits();

    void setVisible(bool visible) override;

    // The handlers of the window and its controls.
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void GrilleRowChanging(int oldRow, int newRow, bool& allow);
    void GrilleGetCellColor(int row, int column, QBrush& brush, QFont& font);
    void Image1Click();
    // The context menu's "Annuler la suppression" (Ctrl+Z): the entry of
    // the last confirmed deletion back at its row, saved. Offered until the
    // table changes in any other way.
    void UndoDelete();
    QAction* UndoDeleteAction;
    void Edit1Change();
    // "Masquer les mots de passe" (Ctrl+H): password cells drawn as bullets.
    void MaskPasswordsToggled(bool masked);
    QAction* MaskPasswordsAction;
    // "Générer un mot de passe" (Ctrl+G): a new password for the current
    // row, after a question when it has one, saved at once.
    void GeneratePasswordClick();
    QAction* GeneratePasswordAction;
    // "Verrouiller maintenant" (Ctrl+L) and "Verrouillage automatique", the
    // delay without input: what they do is the program's lock.
    QAction* LockAction;
    LockDelayMenu* LockDelay;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QString& appDir);
    void createControls();
    void setUpGrid();
    void centreOnScreen();
    bool saveBeforeClosing();
    void writeTable();

    void forgetDeletion();
    QAction* addGridAction(const QString& text, std::function<void()> handler);

    struct DeletedEntry {
        int row;
        QString description;
        QString password;
    };
    std::optional<DeletedEntry> m_lastDeletion;
    bool m_restoring = false;
    QDialog* m_graphPass = nullptr;
    bool m_shown = false;
    bool m_closed = false;
    QString m_refusedToTell; // left out of edits, told once back in the loop
    std::unique_ptr<AutoSave> m_autoSave;
};

// Asked when the table could not be saved as the window closes.
QString CloseWithoutSavingQuestion();
// Told when typing or a paste left out characters the vault cannot keep;
// each character named once, in its first order.
QString RefusedCharactersMessage(const QString& refused);
