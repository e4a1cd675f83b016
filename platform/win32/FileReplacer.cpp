#include "platform/win32/FileReplacer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace win32 {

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
  if (!in_place) temp_ = target_ + ".tmp";
  file_ = std::fopen((in_place ? target_ : temp_).c_str(), "wb");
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
  if (size != 0 && std::fwrite(data, 1, size, file_) != size) Fail("cannot write", errno);
  return ok();
}

bool FileReplacer::Close() {
  if (is_closed_) return ok();
  is_closed_ = true;
  if (!file_) return false;
  // Buffered bytes reach the disk only here: a full disk shows at the flush.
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
  if (!temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail("cannot replace", errno);
    const int saved = errno;
    std::remove(temp_.c_str());
    errno = saved;
    return false;
  }
  is_committed_ = true;
  return true;
}

}  // namespace win32
