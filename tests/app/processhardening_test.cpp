// The process the program runs in after HardenProcess: no core file, and
// its memory closed to the user's other processes. Checked in a child
// process, so that the test program itself stays as it was.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "app/processhardening.h"

namespace {

TEST(HardenProcess, LeavesNoCoreAndNothingForOthersToRead)
{
    EXPECT_EXIT(
        {
            // As a shell that allows core files leaves it.
            rlimit allowed {};
            ::getrlimit(RLIMIT_CORE, &allowed);
            allowed.rlim_cur = allowed.rlim_max;
            ::setrlimit(RLIMIT_CORE, &allowed);
            ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);

            HardenProcess();

            rlimit core {};
            ::getrlimit(RLIMIT_CORE, &core);
            const int dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
            std::fprintf(stderr, "core %llu/%llu, dumpable %d\n", (unsigned long long)core.rlim_cur,
                (unsigned long long)core.rlim_max, dumpable);
            std::exit(core.rlim_cur == 0 && core.rlim_max == 0 && dumpable == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "core 0/0, dumpable 0");
}

} // namespace
