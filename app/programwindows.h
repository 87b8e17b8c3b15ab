#pragma once

#include <QString>

#include "app/tablelock.h"
#include "secret/sgraphpass.h"
#include "secret/sshowgraph.h"
#include "ui/mainform.h"

// The program's three windows, created in this order and living for the
// whole run. MainForm is the main window: its first showing runs the access
// gate, and closing it ends the program. Lock locks the table it opened.
struct ProgramWindows {
    // clock: the lock's idle timer's, for tests.
    explicit ProgramWindows(const QString& appDir, IdleTimer::Clock clock = {});

    TMainForm MainForm;
    TGraphPass GraphPass;
    TShowGraph ShowGraph;
    TableLock Lock;
};

// The folder of the running executable, symbolic links resolved, ending in
// a separator: where the vault file and the secret's picture lie.
QString ExecutableFolder();
