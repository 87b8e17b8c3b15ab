/*
 * Intercepts plain key presses in the find field: Escape clears it, Down, Return and Enter emit
 * leaveRequested, other keys reach QLineEdit.
 */
#include "ui/findfield.h"

#include <QKeyEvent>

FindField::FindField(QWidget* parent)
    : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("Rechercher (Ctrl+F)"));
    setClearButtonEnabled(true);
}

void FindField::keyPressEvent(QKeyEvent* event)
{
    // Any modifier besides the keypad one passes through, so Shift+Enter keeps QLineEdit's
    // behaviour while keypad Enter still leaves.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        clear();
        event->accept();
        return;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit leaveRequested();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
