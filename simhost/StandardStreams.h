#pragma once

// The host's standard descriptors at start: what the run writes to stdout
// and stderr must reach them or nowhere, never a file the run opened.
namespace simhost {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// a file opened later never takes one of them. Call before any file opens.
void OpenClosedStandardDescriptors();

// Ignores SIGPIPE for the run: a reader of stdout that goes away (a pipe into
// head) makes the host's writes there fail instead of ending it before the
// situation is saved and the trace committed.
void IgnoreBrokenPipe();

// Says once on stderr, at the end of the run, when stdout could not take
// the run's lines.
void ReportLostStdout();

}  // namespace simhost
