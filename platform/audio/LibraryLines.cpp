#include "platform/audio/LibraryLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>

namespace audio {
namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// Written after descriptor 2 is given back: the reader stops there. Not the
// pipe's end, which a process the library started may hold open for ever.
constexpr std::string_view kEndOfWindow = "\x01kvz27: end of the sound library's window\x01\n";

}  // namespace

bool IsSoundLibraryLine(std::string_view line) {
  return line.starts_with("ALSA lib ") || line.starts_with("AL lib: ");
}

std::string WithLibraryLinesCaught(const std::function<void()>& open) {
  std::fflush(stderr);
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    open();
    return {};
  }
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  std::string kept;
  std::thread reader;
  if (saved >= 0) {
    try {
      reader = std::thread([&kept, out = pipe_fds[0], saved] {
        std::string pending;
        char chunk[4096];
        for (bool is_end = false; !is_end;) {
          const ssize_t n = ::read(out, chunk, sizeof chunk);
          if (n < 0 && errno == EINTR) continue;
          if (n > 0) pending.append(chunk, static_cast<size_t>(n));
          const size_t end_mark = pending.find(kEndOfWindow);
          is_end = n <= 0 || end_mark != std::string::npos;
          if (end_mark != std::string::npos) pending.resize(end_mark);
          // Whole lines as they come; at the end what is left, line or not.
          size_t at = 0;
          for (size_t end; (end = pending.find('\n', at)) != std::string::npos || (is_end && at < pending.size());) {
            end = end == std::string::npos ? pending.size() : end + 1;
            const std::string_view line(pending.data() + at, end - at);
            if (IsSoundLibraryLine(line)) {
              kept.append(line);
            } else {
              WriteAll(saved, line);
            }
            at = end;
          }
          pending.erase(0, at);
        }
      });
    } catch (const std::system_error&) {
    }
  }
  if (!reader.joinable() || ::dup2(pipe_fds[1], STDERR_FILENO) < 0) {
    ::close(pipe_fds[1]);
    if (reader.joinable()) reader.join();
    ::close(pipe_fds[0]);
    if (saved >= 0) ::close(saved);
    open();
    return {};
  }
  open();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  // Every line written into the window is in the pipe before this one.
  WriteAll(pipe_fds[1], kEndOfWindow);
  reader.join();
  ::close(pipe_fds[1]);
  ::close(pipe_fds[0]);
  ::close(saved);
  return kept;
}

}  // namespace audio
