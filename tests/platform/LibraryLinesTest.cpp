#include "platform/audio/LibraryLines.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Standard error into a pipe of the test's own, drained by a thread, while
// it lives: unlike a file, a pipe takes lines under a file size limit.
class StandardErrorCaught {
 public:
  StandardErrorCaught() {
    std::fflush(stderr);
    int fds[2];
    if (::pipe(fds) != 0) return;
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    reader_ = std::thread([this, out = fds[0]] {
      char chunk[4096];
      for (ssize_t n; (n = ::read(out, chunk, sizeof chunk)) > 0;) text_.append(chunk, static_cast<size_t>(n));
      ::close(out);
    });
  }
  ~StandardErrorCaught() { Text(); }
  const std::string& Text() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);  // the pipe's last writing end: its reader ends
      ::close(saved_);
      saved_ = -1;
      reader_.join();
    }
    return text_;
  }

 private:
  int saved_ = -1;
  std::thread reader_;
  std::string text_;
};

void Say(const std::string& text) { (void)!::write(STDERR_FILENO, text.data(), text.size()); }

}  // namespace

// Another thread writes lines all through the window the sound library opens
// in: every one of them reaches standard error, whole and once, and the
// library's own lines are kept back; so too when no file can take a byte (a
// file size limit of nothing stands for a full temporary folder).
TEST(LibraryLines, OtherThreadsLinesGoOnWholeWhileTheLibrarysAreKeptBack) {
  for (const bool files_full : {false, true}) {
    SCOPED_TRACE(files_full ? "no file takes a byte" : "files as usual");
    StandardErrorCaught caught;
    std::atomic<bool> in_window{false}, stop{false};
    std::atomic<int> during_window{0};
    int written = 0;
    std::thread other([&] {
      for (; !stop; ++written) {
        const bool inside = in_window;
        Say("other thread line " + std::to_string(written) + "\n");
        if (inside && in_window) ++during_window;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit none{0, limit.rlim_max};
    const auto old_xfsz = std::signal(SIGXFSZ, SIG_IGN);
    if (files_full) ::setrlimit(RLIMIT_FSIZE, &none);
    const std::string kept = audio::WithLibraryLinesCaught([&] {
      in_window = true;
      Say("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Say("AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device 'default'\n");
      while (during_window < 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      in_window = false;
    });
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, old_xfsz);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    other.join();
    const std::string said = caught.Text();

    EXPECT_EQ(kept,
              "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n"
              "AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device 'default'\n");
    // A line of the window's last moment may come after one written just after it.
    std::vector<std::string> lines, expected;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (int i = 0; i < written; ++i) expected.push_back("other thread line " + std::to_string(i));
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(said.ends_with('\n'));
  }
}
