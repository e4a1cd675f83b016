#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

// Writes a whole file so that a failed or interrupted save never damages the
// file already there: the bytes go to a temporary file of a unique name in the
// same folder ("<path>.<pid>-<unique>.tmp"), created new and never through a
// link, which is renamed onto the name given only after every write and the
// close succeeded. The name given is what is replaced, in its own folder: a
// link there is replaced, not followed, and a name that holds anything else
// but a regular file (a folder, a FIFO, a device) is refused. The writer
// holds a lock on its temporary file until it is in place or removed; before
// it writes, it removes the temporary files of its name that no writer holds
// and that are older than a minute, which a killed save left. Every failure
// keeps errno and a text naming the step.
namespace win32 {

class FileReplacer {
 public:
  explicit FileReplacer(std::string path);
  // Without a successful Commit the temporary file is removed.
  ~FileReplacer();
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // The open stream, null when the file could not be created or is closed.
  std::FILE* file() const { return file_; }
  // Writes size bytes; a short write marks the whole file as failed.
  bool Write(const void* data, size_t size);
  // Flushes and closes; false when this or any earlier write failed.
  bool Close();
  // Close, then put the file in place; false on any failure, the old file
  // then left as it was and the temporary file removed.
  bool Commit();

  bool ok() const { return error_.empty(); }
  // Why the file was not written ("cannot create ...: No space left on device").
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  void Fail(const char* step, int error_number, const char* reason = nullptr);
  void Unlock();

  std::string path_;  // the name replaced, as given
  std::string temp_;  // empty until the temporary file is made
  std::FILE* file_ = nullptr;
  int lock_fd_ = -1;  // holds the temporary file's lock past the stream's close
  bool is_closed_ = false;
  bool is_committed_ = false;
  std::string error_;
};

// Fault injection for tests. The hook is asked before each step a writer of
// whole files takes, with the path as the writer was given it (for a rename,
// the file renamed over); it returns 0 to go on or an errno value the step
// then fails with, and may throw to stop the writer where it stands, as a
// killed process would. An empty hook (the default) injects nothing. kRead is
// asked before ReadRegularFile opens a file: a fault there makes a file that
// is there fail to read, whoever the tests run as.
enum class FileStep { kCreate, kWrite, kClose, kRename, kRead };
using FileFaultHook = std::function<int(FileStep step, const std::string& path)>;

// Here rather than beside the writer: every reader of files asks it too,
// the flight-dynamics library's among them.
struct FileFaults {
  std::mutex mutex;
  FileFaultHook hook;
};
inline FileFaults& TheFileFaults() {
  static FileFaults faults;
  return faults;
}

inline void SetFileFaultHook(FileFaultHook hook) {
  FileFaults& faults = TheFileFaults();
  std::lock_guard lock(faults.mutex);
  faults.hook = std::move(hook);
}

inline int FileFaultAt(FileStep step, const std::string& path) {
  FileFaults& faults = TheFileFaults();
  FileFaultHook hook;
  {
    std::lock_guard lock(faults.mutex);
    if (!faults.hook) return 0;
    hook = faults.hook;
  }
  return hook(step, path);
}

}  // namespace win32
