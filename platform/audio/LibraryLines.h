#pragma once
#include <functional>
#include <string>
#include <string_view>

// The sound libraries print a dozen lines on standard error when they find
// no card. While they open, descriptor 2 goes into a pipe that a thread of
// ours drains: a whole line of the libraries' own is kept back for the
// caller to pass on or drop, and any other line (another thread's of the
// moment) goes on to standard error at once, whole.
namespace audio {

// True for a line the ALSA library or OpenAL printed.
bool IsSoundLibraryLine(std::string_view line);

// Runs open with descriptor 2 caught as above and returns the library lines
// kept back. Where the pipe or its thread cannot be had, open runs with
// standard error as it is and nothing is kept back.
std::string WithLibraryLinesCaught(const std::function<void()>& open);

}  // namespace audio
