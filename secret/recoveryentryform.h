#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Code de secours", asked for when the clicks no longer open an encrypted
// vault: one field for the code and OK. Closing the window gives up.
class TRecoveryEntryForm : public QDialog {
    Q_OBJECT
public:
    explicit TRecoveryEntryForm(QWidget* parent = nullptr);

    QLabel* Label1; // "Tapez votre code de secours :"
    QLineEdit* Edit1;
    QPushButton* Button1; // "OK"
};
