#pragma once
#include <cstdint>

// Stand-in for the offset-link client: one link per process to the offset
// server (platform/offsetlink/OffsetServer.h), which keeps a 64 KB area of
// numbered offsets. Reads and writes are queued as requests in the buffer
// given at open; a process call sends them all as one message, which the
// server serves in order (so a read after a write of the same offset sees the
// new bytes), and then fills the queued reads' destinations.
//
// Every call reports a result code through its out-argument (which may be
// null); 0 is success. Called from one thread (the host's); nothing here is
// locked.
namespace offsetlink {

inline constexpr uint32_t kOffsetLinkOk = 0;
inline constexpr uint32_t kOffsetLinkAlreadyOpen = 1;
inline constexpr uint32_t kOffsetLinkNoServer = 2;       // no server window to talk to
inline constexpr uint32_t kOffsetLinkVersionRefused = 3;  // the server serves another simulator version
inline constexpr uint32_t kOffsetLinkMessageFailed = 4;  // the server did not serve the message
inline constexpr uint32_t kOffsetLinkNotOpen = 5;
inline constexpr uint32_t kOffsetLinkBufferFull = 6;  // the request does not fit into what is left of the buffer
inline constexpr uint32_t kOffsetLinkBadRequest = 7;  // no bytes, no pointer, or outside the area
inline constexpr uint32_t kOffsetLinkBadBuffer = 8;   // no buffer, or too small for one message

// Any simulator version the server serves.
inline constexpr uint32_t kAnySimulatorVersion = 0;
// Each request takes a 12-byte header and its bytes; a message ends with 4 bytes.
inline constexpr uint32_t kOffsetRequestHeaderSize = 12;
inline constexpr uint32_t kOffsetMessageEndSize = 4;

// Finds the server and exchanges a first message with it. buffer must stay
// valid until OffsetLinkClose. True on success.
bool OffsetLinkOpen(uint32_t version, uint32_t* result, void* buffer, uint32_t buffer_size);
// Queues a read; destination is filled by the next successful process and left
// alone by a failed one.
bool OffsetLinkRead(uint32_t offset, uint32_t size, void* destination, uint32_t* result);
// Queues a write of a copy of the source bytes.
bool OffsetLinkWrite(uint32_t offset, uint32_t size, const void* source, uint32_t* result);
// Sends the queued requests as one message (none queued: nothing is sent) and
// completes the reads. The queue is empty afterwards, whatever the outcome.
bool OffsetLinkProcess(uint32_t* result);
// Ends the link and drops what is queued.
void OffsetLinkClose();

bool OffsetLinkIsOpen();

// Calls made since the last reset, so tests see what was called.
struct OffsetLinkCalls {
  int open = 0;
  int read = 0;
  int write = 0;
  int process = 0;
  int close = 0;
};
OffsetLinkCalls OffsetLinkCallCounts();
void ResetOffsetLinkCallCounts();

}  // namespace offsetlink
