/*
 * Runs the benchmark named by the first argument: "vault" takes nothing more, pictures and crypto
 * get the remaining arguments, and anything else prints usage and exits with 2.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "benches.h"

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "vault") == 0)
        return runVaultBench();
    if (argc >= 2 && std::strcmp(argv[1], "pictures") == 0)
        return runPicturesBench(std::vector<std::string>(argv + 2, argv + argc));
    if (argc >= 2 && std::strcmp(argv[1], "crypto") == 0)
        return runCryptoBench(std::vector<std::string>(argv + 2, argv + argc));
    std::fprintf(stderr, "usage: kaldrino-bench vault | pictures [--runs N] [CASE...] | crypto [--runs N]\n");
    return 2;
}
