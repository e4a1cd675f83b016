#include "platform/win32/FileReplacer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>

namespace win32 {

namespace {

constexpr size_t kUniqueDigits = 12;  // hex digits after "<pid>-"
constexpr std::string_view kTemporaryEnd = ".tmp";

// True when name is one of the temporary names made for base
// ("<base>.<pid>-<12 hex digits>.tmp").
bool IsTemporaryOf(std::string_view name, std::string_view base) {
  if (name.size() <= base.size() + 1 || name.substr(0, base.size()) != base || name[base.size()] != '.') return false;
  const std::string_view rest = name.substr(base.size() + 1);
  const size_t dash = rest.find('-');
  if (dash == 0 || dash > 9 || dash == std::string_view::npos) return false;
  for (const char c : rest.substr(0, dash))
    if (c < '0' || c > '9') return false;
  const std::string_view unique = rest.substr(dash + 1);
  if (unique.size() != kUniqueDigits + kTemporaryEnd.size() || unique.substr(kUniqueDigits) != kTemporaryEnd)
    return false;
  for (const char c : unique.substr(0, kUniqueDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A writer takes its lock a moment after it made its temporary file, and on
// a file system without locks takes none: a temporary younger than this is
// never taken for a stale one.
constexpr time_t kStaleTemporaryAge_s = 60;

// A save that was killed leaves its temporary file behind. A writer holds a
// lock on its temporary from creation until it is in place, and the kernel
// lets go of the lock only when the writer is done or gone, whatever host or
// process namespace it runs in (where its pid means nothing here). So a
// temporary of path is removed only when it can be locked and is older than
// a minute; one still held, or one whose lock cannot be asked for, is kept.
void RemoveStaleTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string_view base = std::string_view(path).substr(folder.size());
  if (base.empty()) return;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryOf(entry->d_name, base)) continue;
    const std::string name = folder + entry->d_name;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    // The name is checked to be still the file locked before it goes: a
    // writer that finished meanwhile has renamed it away.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && now - held.st_mtime >= kStaleTemporaryAge_s &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      ::unlink(name.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

// A new file beside target under a name nobody can have prepared: created
// exclusively and never through a link planted under that name, and locked
// (*lock_fd holds the lock); a name already taken is passed over for the next.
std::FILE* CreateTemporary(const std::string& target, std::string* temp, int* lock_fd) {
  static std::atomic<uint32_t> sequence{0};
  static const uint32_t salt = std::random_device{}();
  for (int attempt = 0; attempt < 64; ++attempt) {
    char unique[32];
    std::snprintf(unique, sizeof unique, ".%ld-%08x%04x%s", static_cast<long>(::getpid()), salt,
                  static_cast<unsigned>(sequence.fetch_add(1) & 0xFFFF), kTemporaryEnd.data());
    const std::string name = target + unique;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    // Held until the file is in place or removed, through a descriptor of
    // its own that outlives the stream's close. Where the file system has no
    // locks the save goes on without one (and its temporary is never taken
    // for a stale one).
    ::flock(fd, LOCK_EX | LOCK_NB);
    *lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* f = *lock_fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!f) {
      const int saved = errno;
      ::unlink(name.c_str());
      ::close(fd);
      if (*lock_fd >= 0) ::close(*lock_fd);
      *lock_fd = -1;
      errno = saved;
      return nullptr;
    }
    *temp = name;
    return f;
  }
  errno = EEXIST;
  return nullptr;
}

}  // namespace

FileReplacer::FileReplacer(std::string path) : path_(std::move(path)) {
  if (path_.empty()) {
    Fail("cannot create", ENOENT);
    return;
  }
  // A link at the name is replaced by the rename like a file; anything else
  // would be written in place, and a FIFO's writer waits for a reader.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) Fail("cannot create", EISDIR);
    else Fail("cannot create", EINVAL, "not a regular file");
    return;
  }
  if (const int fault = FileFaultAt(FileStep::kCreate, path_)) {
    Fail("cannot create", fault);
    return;
  }
  RemoveStaleTemporaries(path_);
  file_ = CreateTemporary(path_, &temp_, &lock_fd_);
  if (!file_) Fail("cannot create", errno);
}

FileReplacer::~FileReplacer() {
  // The caller may still read errno after the writer went.
  const int saved = errno;
  if (file_) std::fclose(file_);
  if (!is_committed_ && !temp_.empty()) std::remove(temp_.c_str());
  Unlock();
  errno = saved;
}

void FileReplacer::Unlock() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

void FileReplacer::Fail(const char* step, int error_number, const char* reason) {
  if (!error_.empty()) return;  // the first failure is the one that counts
  error_ = std::string(step) + ": " + (reason ? reason : std::strerror(error_number));
  errno = error_number;
}

bool FileReplacer::Write(const void* data, size_t size) {
  if (!file_ || !ok()) return false;
  if (const int fault = FileFaultAt(FileStep::kWrite, path_)) Fail("cannot write", fault);
  else if (size != 0 && std::fwrite(data, 1, size, file_) != size) Fail("cannot write", errno);
  return ok();
}

bool FileReplacer::Close() {
  if (is_closed_) return ok();
  is_closed_ = true;
  if (!file_) return false;
  // Buffered bytes reach the disk only here: a full disk shows at the flush.
  if (const int fault = FileFaultAt(FileStep::kClose, path_)) Fail("cannot write", fault);
  if (std::fflush(file_) != 0 || std::ferror(file_)) Fail("cannot write", errno);
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) Fail("cannot close", errno);
  return ok();
}

bool FileReplacer::Commit() {
  if (is_committed_) return true;
  if (!Close()) {
    const int saved = errno;
    if (!temp_.empty()) std::remove(temp_.c_str());
    Unlock();
    errno = saved;
    return false;
  }
  const int fault = FileFaultAt(FileStep::kRename, path_);
  if (fault != 0 || std::rename(temp_.c_str(), path_.c_str()) != 0) {
    Fail("cannot replace", fault != 0 ? fault : errno);
    const int saved = errno;
    std::remove(temp_.c_str());
    Unlock();
    errno = saved;
    return false;
  }
  is_committed_ = true;
  Unlock();
  return true;
}

}  // namespace win32
