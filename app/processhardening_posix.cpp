#include "app/processhardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

void HardenProcess()
{
    // Both limits at 0: the program cannot raise them again, nor can a
    // library it loads.
    const rlimit noCore { 0, 0 };
    (void)::setrlimit(RLIMIT_CORE, &noCore);
    // Not dumpable: no core either way, and /proc/<pid>/mem, /environ and
    // ptrace are closed to every other process of the user (root excepted).
    (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
