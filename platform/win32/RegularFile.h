#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/win32/FileReplacer.h"

// Opening a file named from outside. Only a regular file is opened: a FIFO,
// a device or a folder reads as a missing file and is refused as a file to
// append to. The open does not wait for a FIFO's other end, and the type is
// checked on what was opened, not on the name. A file appended to is the one
// at its own name: a link planted there is refused (ELOOP), so no line goes
// to the file it names and a dangling one creates nothing.
namespace win32 {

// The descriptor of path opened with flags (O_RDONLY, or O_WRONLY | O_APPEND |
// O_CREAT | O_NOFOLLOW), or -1 with errno set: EISDIR for a folder, EINVAL
// for any other file that is not a regular file.
inline int OpenRegularDescriptor(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    // A FIFO opened for writing with nobody reading it.
    if (errno == ENXIO) errno = EINVAL;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  // Reads and writes of a regular file wait as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

enum class RegularFileMode { kRead, kAppend };

// A stream over a regular file, read from the start or appended to (made
// when missing); null with errno set as OpenRegularDescriptor sets it.
inline std::FILE* OpenRegularFile(const std::string& path, RegularFileMode mode = RegularFileMode::kRead) {
  const bool append = mode == RegularFileMode::kAppend;
  const int fd = OpenRegularDescriptor(path, append ? O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW : O_RDONLY);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, append ? "ab" : "rb");
  if (!file) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

enum class RegularFileRead { kOk, kMissing, kTooLarge };

// Readers of files whose size nothing bounds.
constexpr size_t kAnyFileSize = SIZE_MAX;

// Up to max_bytes from the start of the file into bytes; kTooLarge (bytes
// then empty, and file_bytes, when given, the size found) when whole is set
// and the file holds more. On kMissing errno tells why: see
// IsUnreadableFileError.
inline RegularFileRead ReadRegularFile(const std::string& path, size_t max_bytes, std::string* bytes,
                                       bool whole = true, uintmax_t* file_bytes = nullptr) {
  bytes->clear();
  if (const int fault = FileFaultAt(FileStep::kRead, path)) {
    errno = fault;
    return RegularFileRead::kMissing;
  }
  const int fd = OpenRegularDescriptor(path, O_RDONLY);
  if (fd < 0) return RegularFileRead::kMissing;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return RegularFileRead::kMissing;
  }
  if (whole && static_cast<uintmax_t>(st.st_size) > max_bytes) {
    if (file_bytes) *file_bytes = static_cast<uintmax_t>(st.st_size);
    ::close(fd);
    return RegularFileRead::kTooLarge;
  }
  char chunk[65536];
  RegularFileRead result = RegularFileRead::kOk;
  int error = 0;
  while (bytes->size() < max_bytes) {
    const size_t want = std::min(sizeof chunk, max_bytes - bytes->size());
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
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
  if (result == RegularFileRead::kMissing) errno = error;
  return result;
}

// For errno after a kMissing read: true when a file is there and could not
// be read (permission denied, an input/output error), false when there is
// none (ENOENT, ENOTDIR) or it is no regular file (EISDIR, EINVAL). A writer
// that rewrites a file from what it read must not replace an unreadable one:
// what it holds would be lost.
inline bool IsUnreadableFileError(int error) {
  return error != 0 && error != ENOENT && error != ENOTDIR && error != EISDIR && error != EINVAL;
}

}  // namespace win32
