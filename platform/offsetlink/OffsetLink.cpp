/*
 * Collects reads and writes as requests in the caller's buffer and has the server work on them in
 * place through a direct call. All state sits in g_link, where used marks the spot for the next
 * request. OffsetLinkOpen has to succeed before anything can be queued. OffsetLinkProcess then
 * sends the batch, copies the answers from the buffer to the readers' destinations and empties the
 * queue.
 */
#include "platform/offsetlink/OffsetLink.h"

#include <cstring>
#include <vector>

#include "platform/offsetlink/OffsetMessage.h"
#include "platform/offsetlink/OffsetServer.h"

namespace offsetlink {
namespace {

// The destination is written only during a later OffsetLinkProcess, so it must stay valid until
// then or until the link is closed.
struct PendingRead {
  void* destination;
  uint32_t at;  // where the read's bytes lie in the message
  uint32_t size;
};

struct Link {
  bool is_open = false;
  uint8_t* buffer = nullptr;
  uint32_t capacity = 0;
  uint32_t used = 0;  // bytes of queued requests, the end word not counted
  std::vector<PendingRead> reads;
};

Link g_link;
OffsetLinkCalls g_calls;

bool Report(uint32_t* result, uint32_t code) {
  if (result) *result = code;
  return code == kOffsetLinkOk;
}

// Lays a request into the buffer and gives where its bytes go, leaving room
// for the end word.
uint8_t* Queue(uint32_t kind, uint32_t offset, uint32_t size) {
  // Nothing is checked here; the caller must know that the request fits. A 4-byte request in an
  // empty buffer puts its header at 0-11 and its bytes at 12-15, and leaves used at 16.
  uint8_t* at = g_link.buffer + g_link.used;
  message::PutWord(at, kind);
  message::PutWord(at + 4, offset);
  message::PutWord(at + 8, size);
  g_link.used += kOffsetRequestHeaderSize + size;
  return at + kOffsetRequestHeaderSize;
}

bool Fits(uint32_t size) {
  // used never passes capacity less the end word, so this does not wrap.
  const uint32_t room = g_link.capacity - g_link.used - kOffsetMessageEndSize;
  // The first test keeps the subtraction in the second from wrapping. With capacity 64 and used
  // 16, room is 44, so up to 32 bytes fit.
  return room >= kOffsetRequestHeaderSize && size <= room - kOffsetRequestHeaderSize;
}

bool Send() {
  message::PutWord(g_link.buffer + g_link.used, message::kEnd);
  return ServeOffsetMessage(g_link.buffer, g_link.used + kOffsetMessageEndSize);
}

void Clear() {
  g_link.used = 0;
  g_link.reads.clear();
}

uint32_t CheckRequest(uint32_t offset, uint32_t size, const void* bytes) {
  if (!g_link.is_open) return kOffsetLinkNotOpen;
  // The size is compared with what remains after offset, because offset + size could wrap. In the
  // 64 KB area, 4 bytes at 65534 are refused since only 2 remain.
  if (size == 0 || !bytes || offset >= kOffsetAreaSize || size > kOffsetAreaSize - offset)
    return kOffsetLinkBadRequest;
  if (!Fits(size)) return kOffsetLinkBufferFull;
  return kOffsetLinkOk;
}

}  // namespace

bool OffsetLinkOpen(uint32_t version, uint32_t* result, void* buffer, uint32_t buffer_size) {
  ++g_calls.open;
  if (g_link.is_open) return Report(result, kOffsetLinkAlreadyOpen);
  // The minimum is 12 + 4 + 4 = 20 bytes, exactly the hello message, which is why Queue can be
  // called below without Fits.
  if (!buffer || buffer_size < kOffsetRequestHeaderSize + sizeof(uint32_t) + kOffsetMessageEndSize)
    return Report(result, kOffsetLinkBadBuffer);
  if (!OffsetServerWindowExists(kOffsetServerWindowClass)) return Report(result, kOffsetLinkNoServer);

  g_link.buffer = static_cast<uint8_t*>(buffer);
  g_link.capacity = buffer_size;
  Clear();
  uint8_t* hello = Queue(message::kHello, 0, sizeof(uint32_t));
  message::PutWord(hello, version);
  const bool is_served = Send();
  // The server writes its version over the requested one, in the same four bytes. Clear does not
  // touch the buffer, but the next queued request would overwrite them.
  const uint32_t served_version = message::Word(hello);
  Clear();
  if (!is_served) return Report(result, kOffsetLinkMessageFailed);
  // is_open is still false on this path, so a refused client may call OffsetLinkOpen again.
  if (version != kAnySimulatorVersion && served_version != version) return Report(result, kOffsetLinkVersionRefused);
  g_link.is_open = true;
  return Report(result, kOffsetLinkOk);
}

bool OffsetLinkRead(uint32_t offset, uint32_t size, void* destination, uint32_t* result) {
  ++g_calls.read;
  const uint32_t check = CheckRequest(offset, size, destination);
  if (check != kOffsetLinkOk) return Report(result, check);
  uint8_t* room = Queue(message::kRead, offset, size);
  std::memset(room, 0, size);
  g_link.reads.push_back({destination, static_cast<uint32_t>(room - g_link.buffer), size});
  return Report(result, kOffsetLinkOk);
}

bool OffsetLinkWrite(uint32_t offset, uint32_t size, const void* source, uint32_t* result) {
  ++g_calls.write;
  const uint32_t check = CheckRequest(offset, size, source);
  if (check != kOffsetLinkOk) return Report(result, check);
  // Copied at once, so the caller may change or free source as soon as this returns.
  std::memcpy(Queue(message::kWrite, offset, size), source, size);
  return Report(result, kOffsetLinkOk);
}

bool OffsetLinkProcess(uint32_t* result) {
  ++g_calls.process;
  if (!g_link.is_open) return Report(result, kOffsetLinkNotOpen);
  // Succeeds without asking the server, so this result does not show that the server is still
  // running.
  if (g_link.used == 0) return Report(result, kOffsetLinkOk);
  const bool is_served = Send();
  if (is_served)
    for (const PendingRead& read : g_link.reads) std::memcpy(read.destination, g_link.buffer + read.at, read.size);
  // Also done after a failure: the requests are not kept for another try and must be queued again.
  Clear();
  return Report(result, is_served ? kOffsetLinkOk : kOffsetLinkMessageFailed);
}

void OffsetLinkClose() {
  ++g_calls.close;
  Clear();
  // Forgets the caller's buffer, which may be freed from here on. The call counts are kept apart
  // and survive.
  g_link = Link{};
}

bool OffsetLinkIsOpen() { return g_link.is_open; }

OffsetLinkCalls OffsetLinkCallCounts() { return g_calls; }
void ResetOffsetLinkCallCounts() { g_calls = OffsetLinkCalls{}; }

}  // namespace offsetlink
