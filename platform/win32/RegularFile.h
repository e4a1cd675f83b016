#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstddef>
#include <string>

// Reading a file named from outside. Only a regular file is read: a FIFO, a
// device or a folder reads as a missing file. The open does not wait for a
// FIFO's writer, and the type is checked on what was opened, not on the name.
namespace win32 {

enum class RegularFileRead { kOk, kMissing, kTooLarge };

// Up to max_bytes from the start of the file into bytes; kTooLarge (bytes
// then empty) when whole is set and the file holds more.
inline RegularFileRead ReadRegularFile(const std::string& path, size_t max_bytes, std::string* bytes,
                                       bool whole = true) {
  bytes->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return RegularFileRead::kMissing;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return RegularFileRead::kMissing;
  }
  if (whole && st.st_size > static_cast<off_t>(max_bytes)) {
    ::close(fd);
    return RegularFileRead::kTooLarge;
  }
  char chunk[65536];
  RegularFileRead result = RegularFileRead::kOk;
  while (bytes->size() < max_bytes) {
    const size_t want = std::min(sizeof chunk, max_bytes - bytes->size());
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = RegularFileRead::kMissing;
      break;
    }
    if (got == 0) break;
    bytes->append(chunk, static_cast<size_t>(got));
  }
  if (whole && result == RegularFileRead::kOk && bytes->size() == max_bytes) {
    // A file that grew past the bound while it was read.
    char extra;
    if (::read(fd, &extra, 1) == 1) result = RegularFileRead::kTooLarge;
  }
  ::close(fd);
  if (result != RegularFileRead::kOk) bytes->clear();
  return result;
}

}  // namespace win32
