#include "platform/win32/FileReplacer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string_view>

namespace win32 {

namespace {

std::mutex g_fault_mutex;
FileFaultHook g_fault_hook;

constexpr size_t kUniqueDigits = 12;  // hex digits after "<pid>-"
constexpr std::string_view kTemporaryEnd = ".tmp";

// The process id in name when name is one of the temporary names made for
// base ("<base>.<pid>-<12 hex digits>.tmp"); 0 otherwise.
long TemporaryOwner(std::string_view name, std::string_view base) {
  if (name.size() <= base.size() + 1 || name.substr(0, base.size()) != base || name[base.size()] != '.') return 0;
  const std::string_view rest = name.substr(base.size() + 1);
  const size_t dash = rest.find('-');
  if (dash == 0 || dash > 9 || dash == std::string_view::npos) return 0;
  long pid = 0;
  for (const char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  const std::string_view unique = rest.substr(dash + 1);
  if (unique.size() != kUniqueDigits + kTemporaryEnd.size() || unique.substr(kUniqueDigits) != kTemporaryEnd) return 0;
  for (const char c : unique.substr(0, kUniqueDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
  return pid;
}

// A save that was killed leaves its temporary file behind: those of path
// whose process is gone are removed. A process still running (this one, or
// another writing the same name) keeps its own.
void RemoveStaleTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string_view base = std::string_view(path).substr(folder.size());
  if (base.empty()) return;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const long pid = TemporaryOwner(entry->d_name, base);
    if (pid <= 0 || pid > INT32_MAX) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string name = folder + entry->d_name;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(name.c_str());
  }
  ::closedir(dir);
}

// A new file beside target under a name nobody can have prepared: created
// exclusively and never through a link planted under that name; a name
// already taken is passed over for the next.
std::FILE* CreateTemporary(const std::string& target, std::string* temp) {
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
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
      const int saved = errno;
      ::close(fd);
      ::unlink(name.c_str());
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

void SetFileFaultHook(FileFaultHook hook) {
  std::lock_guard lock(g_fault_mutex);
  g_fault_hook = std::move(hook);
}

int FileFaultAt(FileStep step, const std::string& path) {
  FileFaultHook hook;
  {
    std::lock_guard lock(g_fault_mutex);
    if (!g_fault_hook) return 0;
    hook = g_fault_hook;
  }
  return hook(step, path);
}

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
  file_ = CreateTemporary(path_, &temp_);
  if (!file_) Fail("cannot create", errno);
}

FileReplacer::~FileReplacer() {
  // The caller may still read errno after the writer went.
  const int saved = errno;
  if (file_) std::fclose(file_);
  if (!is_committed_ && !temp_.empty()) std::remove(temp_.c_str());
  errno = saved;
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
    errno = saved;
    return false;
  }
  const int fault = FileFaultAt(FileStep::kRename, path_);
  if (fault != 0 || std::rename(temp_.c_str(), path_.c_str()) != 0) {
    Fail("cannot replace", fault != 0 ? fault : errno);
    const int saved = errno;
    std::remove(temp_.c_str());
    errno = saved;
    return false;
  }
  is_committed_ = true;
  return true;
}

}  // namespace win32
