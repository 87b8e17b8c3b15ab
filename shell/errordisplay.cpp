/*
 * Turns messages and exceptions into error boxes, either at once or from a queued call once the
 * event loop runs again.
 */
#include "shell/errordisplay.h"

#include <QCoreApplication>

#include "base/kaldrinoerror.h"
#include "shell/messagebox.h"

QString errorBoxText(const QString& message)
{
    // Adds a final period: "Disk full" becomes "Disk full.", while an empty message or one ending
    // in '.', '!' or ')' stays as it is.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorMessage(const QString& message)
{
    MessageDlg(errorBoxText(message), MsgKind::Error, MsgButtons::Ok);
}

void ShowException(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const KaldrinoError*>(&error)) {
        ShowErrorMessage(QString::fromStdString(own->message()));
        return;
    }
    ShowErrorMessage(QString::fromLocal8Bit(error.what()));
}

void ShowExceptionLater(std::exception_ptr error)
{
    QMetaObject::invokeMethod(
        qApp,
        [error] {
            try {
                // Exceptions not derived from std::exception are dropped without a box.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                ShowException(e);
            } catch (...) {
            }
        },
        Qt::QueuedConnection);
}
