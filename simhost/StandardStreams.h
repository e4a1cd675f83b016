#pragma once

// The host's standard descriptors at start: what the run writes to stdout
// and stderr must reach them or nowhere, never a file the run opened.
namespace simhost {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// a file opened later never takes one of them. Call before any file opens.
void OpenClosedStandardDescriptors();

}  // namespace simhost
