#include "app/sessionsignals.h"

// Built where the system has no SIGTERM or SIGHUP to end a session with
// (app/CMakeLists.txt chooses): nothing to watch.
void WatchSessionSignals(QObject*, std::function<void()>) { }
