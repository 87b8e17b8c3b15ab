#include <QTimer>

#include "app/processhardening.h"
#include "app/programwindows.h"
#include "app/singleinstance.h"
#include "shell/kaldrinoapplication.h"

int main(int argc, char** argv)
{
    HardenProcess();
    KaldrinoApplication app(argc, argv);
    SingleInstance instance(ExecutableFolder());
    if (!ClaimVault(instance))
        return 1;
    ProgramWindows windows(ExecutableFolder());

    // The main window is shown from inside the event loop: the setup
    // dialog's Quit, during the gate, ends that loop and so the program.
    QTimer::singleShot(0, &windows.MainForm, [&windows] { windows.MainForm.show(); });
    return app.exec();
}
