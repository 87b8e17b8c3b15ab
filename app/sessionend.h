#pragma once

#include <QString>
#include <QtGlobal>

class QCoreApplication;
class TMainForm;

// How the program ends when the desktop session ends, or when its display
// goes away, without losing the table:
// - SIGTERM and SIGHUP (app/sessionsignals.h): the table is saved when it is
//   open, then the program ends as the setup dialog's Quit makes it end
//   (every modal window closed as Cancel, exit code 0, the vault's lock
//   released);
// - the session manager's request to save (QGuiApplication's
//   commitDataRequest, sent before a logout where a session manager speaks
//   to the program): the table is saved when it is open, and the program
//   goes on;
// - the display connection breaking. Qt 6.4's xcb platform then prints "The
//   X11 connection broke..." and calls exit(1); its Wayland platform prints
//   "The Wayland connection broke..." (or "...experienced a fatal error")
//   and calls _exit(1). Neither offers a hook, so the program's message
//   handler watches for these warnings, and for any fatal message, and
//   saves the open table before passing them on.
// Nothing is shown on these paths: a save that fails is written to the
// standard error.
class SessionEnd {
public:
    // From now on SIGTERM and SIGHUP end the program; nothing is saved
    // until saveFirst.
    explicit SessionEnd(QCoreApplication& app);
    ~SessionEnd();
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // The table of this window is what is saved first.
    void saveFirst(TMainForm& mainForm);
};

// Whether the table is open: access granted and the window shown (a locked
// table is hidden, and was saved as it locked).
bool TableOpen(const TMainForm& mainForm);

// Saves the open table, the open editor's text included (the editor writes
// into its cell at every change), without showing anything; a failure is
// written to the standard error. Returns whether a save was written.
bool SaveTableAtSessionEnd(TMainForm& mainForm);

// Whether Qt is about to end the program after this message: a fatal
// message, or the warning of Qt 6.4's xcb or Wayland platform that the
// display connection broke.
bool MessageEndsTheProgram(QtMsgType type, const QString& message);
