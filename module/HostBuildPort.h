#pragma once
// The stand-in host's way to tell the module its build number (the host's
// platform would read it from the file version of the host's own library).
#include <cstdint>

inline constexpr const char* kHostBuildPortSymbol = "kvz27_SetHostBuild";
using HostBuildPortEntry = void (*)(uint16_t build);
