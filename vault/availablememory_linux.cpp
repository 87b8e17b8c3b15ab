#include "vault/availablememory.h"

#include <cstdio>
#include <unistd.h>

std::uint64_t AvailablePhysicalMemory()
{
    // MemAvailable counts the caches the kernel would drop; sysconf's
    // free pages, the fallback, do not and so read low.
    if (std::FILE* meminfo = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        unsigned long long kibibytes = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, meminfo))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kibibytes) == 1;
        std::fclose(meminfo);
        if (found)
            return std::uint64_t(kibibytes) * 1024;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}
