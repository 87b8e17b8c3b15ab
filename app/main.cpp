#include <QTimer>
#include <chrono>

#include "app/desktoplockwatch.h"
#include "app/leftovers.h"
#include "app/processhardening.h"
#include "app/programwindows.h"
#include "app/sessionend.h"
#include "app/singleinstance.h"
#include "shell/kaldrinoapplication.h"

int main(int argc, char** argv)
{
    HardenProcess();
    const FileTime started = std::chrono::system_clock::now();
    KaldrinoApplication app(argc, argv);
    SessionEnd sessionEnd(app);
    SingleInstance instance(ExecutableFolder());
    if (!ClaimVault(instance))
        return 1;
    if (instance.held())
        RemoveLeftoverTemporaries(ExecutableFolder(), started);
    ProgramWindows windows(ExecutableFolder());
    const DesktopLockWatch desktopLock([&windows] { windows.Lock.lockNow(); });
    sessionEnd.saveFirst(windows.MainForm);

    // The main window is shown from inside the event loop: the setup
    // dialog's Quit, during the gate, ends that loop and so the program.
    QTimer::singleShot(0, &windows.MainForm, [&windows] { windows.MainForm.show(); });
    return app.exec();
}
