#pragma once

#include <functional>

class QObject;

// The end of the desktop session as the system tells it to a program:
// logging out, a shutdown, or the session's service being stopped send
// SIGTERM, and a session whose terminal or login manager goes away sends
// SIGHUP. After this call, either signal runs onEnd from the event loop
// (the signal handler itself only writes a byte to a pipe); the notifier
// belongs to owner. Installed once; a second call does nothing.
//
// POSIX only (sessionsignals_posix.cpp); a build for a system without these
// signals links sessionsignals_none.cpp, where the session manager's
// request (QGuiApplication::commitDataRequest) is what tells the end.
void WatchSessionSignals(QObject* owner, std::function<void()> onEnd);
