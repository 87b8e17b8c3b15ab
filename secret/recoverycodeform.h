#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// "Code de secours", shown when the table is about to be encrypted: the
// recovery code in a read-only field that has the focus with all its text
// selected (Ctrl+C copies it), what it is for, and a second field where the
// user types it again. OK is enabled only when the two agree, blanks,
// dashes and letter case ignored. Closing the window abandons the
// encryption.
class TRecoveryCodeForm : public QDialog {
    Q_OBJECT
public:
    explicit TRecoveryCodeForm(const QString& code, QWidget* parent = nullptr);

    QLineEdit* Edit1; // the code, read-only
    QLabel* Label1; // what the code is for
    QLabel* Label2; // "Recopiez le code ci-dessous :"
    QLineEdit* Edit2; // the code typed again
    QPushButton* Button1; // "OK"

    void Edit2Change();

protected:
    void showEvent(QShowEvent* event) override;
};
