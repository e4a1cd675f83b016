#include "platform/win32/FileReplacer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>

namespace win32 {

namespace {

std::mutex g_fault_mutex;
FileFaultHook g_fault_hook;

// A new file beside target under a name nobody can have prepared: created
// exclusively and never through a link planted under that name.
std::FILE* CreateTemporary(const std::string& target, std::string* temp) {
  static std::atomic<uint32_t> sequence{0};
  static const uint32_t salt = std::random_device{}();
  for (int attempt = 0; attempt < 64; ++attempt) {
    char unique[32];
    std::snprintf(unique, sizeof unique, ".%ld-%08x%04x.tmp", static_cast<long>(::getpid()), salt,
                  static_cast<unsigned>(sequence.fetch_add(1) & 0xFFFF));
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

FileReplacer::FileReplacer(std::string path) : path_(std::move(path)), target_(path_) {
  namespace fs = std::filesystem;
  if (target_.empty()) {
    Fail("cannot create", ENOENT);
    return;
  }
  std::error_code ec;
  // A link is followed so that the file it names is replaced, not the link.
  if (fs::is_symlink(fs::symlink_status(target_, ec))) {
    const fs::path resolved = fs::canonical(target_, ec);
    if (!ec) target_ = resolved.string();
  }
  const fs::file_status status = fs::status(target_, ec);
  const bool in_place = fs::exists(status) && !fs::is_regular_file(status);
  if (const int fault = FileFaultAt(FileStep::kCreate, path_)) {
    Fail("cannot create", fault);
    return;
  }
  file_ = in_place ? std::fopen(target_.c_str(), "wb") : CreateTemporary(target_, &temp_);
  if (!file_) Fail("cannot create", errno);
}

FileReplacer::~FileReplacer() {
  // The caller may still read errno after the writer went.
  const int saved = errno;
  if (file_) std::fclose(file_);
  if (!is_committed_ && !temp_.empty()) std::remove(temp_.c_str());
  errno = saved;
}

void FileReplacer::Fail(const char* step, int error_number) {
  if (!error_.empty()) return;  // the first failure is the one that counts
  error_ = std::string(step) + ": " + std::strerror(error_number);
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
  const int fault = temp_.empty() ? 0 : FileFaultAt(FileStep::kRename, path_);
  if (!temp_.empty() && (fault != 0 || std::rename(temp_.c_str(), target_.c_str()) != 0)) {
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
