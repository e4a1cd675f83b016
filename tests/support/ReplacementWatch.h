#pragma once
#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Counts how often files of one folder are put in place by a rename (the
// last step of every whole-file save), from the file system's own change
// notices, so that a test sees how many saves reached a file without
// looking inside the writer.
class ReplacementWatch {
 public:
  explicit ReplacementWatch(const std::string& folder) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The temporary file's notices come between two renames onto the same
    // name; without them the kernel merges the renames into one notice.
    constexpr uint32_t kMask = IN_CREATE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO;
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), kMask) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~ReplacementWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReplacementWatch(const ReplacementWatch&) = delete;
  ReplacementWatch& operator=(const ReplacementWatch&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Renames onto the name since the watch began.
  int Replacements(const std::string& name) {
    Drain();
    return counts_[name];
  }

 private:
  void Drain() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = fd_ >= 0 ? ::read(fd_, buffer, sizeof buffer) : -1;
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_MOVED_TO) && event->len > 0) ++counts_[event->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  int fd_ = -1;
  std::map<std::string, int> counts_;
};
