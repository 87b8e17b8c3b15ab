#pragma once

#include <cstdint>

// Physical memory this process could take without pushing much else out,
// in bytes: what the system reports as available, or 0 when it cannot tell.
std::uint64_t AvailablePhysicalMemory();
