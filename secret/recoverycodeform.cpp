/*
 * Builds the dialog that shows a new recovery code and asks for it to be typed again. The first
 * field holds the code and is read-only. Each change in the second field compares the two through
 * SameRecoveryCode. Only a match enables OK, and OK accepts the dialog.
 */
#include "secret/recoverycodeform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/fonts.h"
#include "shell/windowframe.h"
#include "vault/recoverycode.h"

TRecoveryCodeForm::TRecoveryCodeForm(const QString& code, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Edit1(new QLineEdit(code, this))
    , Label1(new QLabel(this))
    , Label2(new QLabel(this))
    , Edit2(new QLineEdit(this))
    , Button1(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("RecoveryCodeForm"));
    setWindowTitle(QStringLiteral("Code de secours"));
    setFont(dialogFont());

    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    QFont codeFont(QStringLiteral("DejaVu Sans Mono"));
    codeFont.setPixelSize(16);
    codeFont.setBold(true);
    Edit1->setFont(codeFont);
    // Wide enough to show the whole code in the bold monospaced font, plus 24 pixels for the
    // field's frame.
    Edit1->setMinimumWidth(Edit1->fontMetrics().horizontalAdvance(code) + 24);

    Label1->setText(QStringLiteral("Notez ce code et gardez-le hors de l'ordinateur : il ouvre le tableau si "
                                   "vous oubliez vos clics."));
    Label1->setWordWrap(true);
    Label2->setText(QStringLiteral("Recopiez le code ci-dessous :"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setFont(codeFont);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Stays disabled until Edit2Change finds that the retyped code equals the one shown.
    Button1->setEnabled(false);
    Button1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(Edit1);
    layout->addWidget(Label1);
    layout->addSpacing(8);
    layout->addWidget(Label2);
    layout->addWidget(Edit2);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    // The dialog is at least 420 pixels wide; a longer code widens it to the field plus the 24
    // pixels of the layout's margins.
    setFixedWidth(std::max(420, Edit1->minimumWidth() + 24));

    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    WindowFrame::install(*this, TitleBarButtons::Close, FrameSizing::Fixed);
}

void TRecoveryCodeForm::Edit2Change()
{
    Button1->setEnabled(SameRecoveryCode(Edit1->text(), Edit2->text()));
}

void TRecoveryCodeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This runs after the base show, so the focus and the selection land on the visible window,
    // ready for Ctrl+C.
    Edit1->setFocus();
    Edit1->selectAll();
}
