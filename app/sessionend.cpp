/*
 * Saves the open table when the session or display ends: on the signals WatchSessionSignals
 * reports, followed by RequestTermination; on the session manager's commitDataRequest; and before
 * a program-ending Qt message is passed on to the previous handler. All three reach saveIfOpen
 * through file-scope state: s_mainForm is set by saveFirst and cleared by the destructor, which
 * also puts the previous message handler back.
 */
#include "app/sessionend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <cstdio>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include "app/sessionsignals.h"
#include "shell/termination.h"
#include "ui/mainform.h"

namespace {

// A QPointer turns null when the form is destroyed, so a late message then saves nothing.
QPointer<TMainForm> s_mainForm;
QtMessageHandler s_previousHandler = nullptr;
// Set while saving, so a warning the save itself raises does not start another save.
bool s_inHandler = false;

void saveIfOpen()
{
    if (s_mainForm)
        SaveTableAtSessionEnd(*s_mainForm);
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Saved first: a fatal message ends the program once it is passed on.
    // Only from the main thread, which owns the grid; never from inside a
    // message the save itself gave.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!s_inHandler && MessageEndsTheProgram(type, message) && app
        && QThread::currentThread() == app->thread()) {
        s_inHandler = true;
        saveIfOpen();
        s_inHandler = false;
    }
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

} // namespace

bool TableOpen(const TMainForm& mainForm)
{
    // Nothing is saved before the gate grants access, nor once the window is closed.
    return mainForm.Fields.AccessGranted && mainForm.isVisible();
}

bool SaveTableAtSessionEnd(TMainForm& mainForm)
{
    if (!TableOpen(mainForm))
        return false;
    try {
        mainForm.SaveTable();
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Kaldrino: the table could not be saved: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Kaldrino: the table could not be saved\n");
    }
    return false;
}

bool MessageEndsTheProgram(QtMsgType type, const QString& message)
{
    if (type == QtFatalMsg)
        return true;
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    // Only fatal messages, and warnings or critical messages starting with one of these texts,
    // count as ending the program.
    return message.startsWith(QLatin1String("The X11 connection broke"))
        || message.startsWith(QLatin1String("The Wayland connection broke"))
        || message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

SessionEnd::SessionEnd(QCoreApplication& app)
{
    WatchSessionSignals(&app, [] {
        saveIfOpen();
        RequestTermination();
    });
#if QT_CONFIG(sessionmanager)
    if (auto* gui = qobject_cast<QGuiApplication*>(&app))
        QObject::connect(
            gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager&) { saveIfOpen(); });
#endif
    s_previousHandler = qInstallMessageHandler(&onQtMessage);
}

SessionEnd::~SessionEnd()
{
    // Cleared before the old handler returns, so no later message reaches the form.
    s_mainForm = nullptr;
    qInstallMessageHandler(s_previousHandler);
    s_previousHandler = nullptr;
}

void SessionEnd::saveFirst(TMainForm& mainForm)
{
    s_mainForm = &mainForm;
}
