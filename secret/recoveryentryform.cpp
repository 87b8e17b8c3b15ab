/*
 * Lays out the dialog that asks for a recovery code: a label, one field in a 16-pixel monospaced
 * font, and an OK button that accepts. Whoever runs the dialog reads the typed code from Edit1.
 */
#include "secret/recoveryentryform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/fonts.h"
#include "shell/windowframe.h"

TRecoveryEntryForm::TRecoveryEntryForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Label1(new QLabel(QStringLiteral("Tapez votre code de secours :"), this))
    , Edit1(new QLineEdit(this))
    , Button1(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("RecoveryEntryForm"));
    setWindowTitle(QStringLiteral("Code de secours"));
    setFont(dialogFont());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    QFont codeFont(QStringLiteral("DejaVu Sans Mono"));
    codeFont.setPixelSize(16);
    Edit1->setFont(codeFont);
    // Because OK is the default button, Enter in the field accepts the dialog.
    Button1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    // Only the width is fixed; the height follows from the layout.
    setFixedWidth(380);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    WindowFrame::install(*this, TitleBarButtons::Close, FrameSizing::Fixed);
}
