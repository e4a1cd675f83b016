#pragma once
// Reads terrain rows off the pass: the EGPWS sets a cache slot aside for a row
// it will soon need and hands the reader the slot's cells; the reader's own
// thread reads the row from the terrain file into them and sets the slot's
// ready byte, which the EGPWS polls on a later run and then takes the slot
// into its cache. Nothing else touches a slot while it is set aside, so the
// ready byte is the whole hand-over.
//
// With manual set (before the first request), no thread is started and the
// queued reads run only when RunQueued is called: tests step it themselves.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class TerrainRowReader {
 public:
  struct Read {
    int64_t offset;     // of the row's first cell in the file
    int32_t length;     // cells to read
    int32_t capacity;   // bytes of the slot; the rest past the row is cleared
    uint8_t* cells;     // the slot's cells
    uint8_t* ready;     // set to 1, atomically, once the cells are in place
  };

  TerrainRowReader() = default;
  ~TerrainRowReader();
  TerrainRowReader(const TerrainRowReader&) = delete;
  TerrainRowReader& operator=(const TerrainRowReader&) = delete;

  void set_manual(bool manual) { manual_ = manual; }
  bool manual() const { return manual_; }

  // The file the reads come from; an empty path closes it. Waits for the
  // read in progress and drops the queued ones.
  void SetFile(const std::string& path);
  void Request(const Read& read);
  // Drops the queued reads and waits for the one in progress.
  void Cancel();
  // Manual mode: runs the queued reads on the calling thread.
  void RunQueued();
  // Threaded mode: waits until every queued read is done.
  void WaitIdle();

 private:
  void Loop();
  void Perform(const Read& read);
  void Stop();

  bool manual_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;  // a read queued, or stop
  std::condition_variable idle_;  // a read finished
  std::deque<Read> queue_;
  bool busy_ = false;   // the thread performs a read outside the lock
  bool stop_ = false;
  std::FILE* file_ = nullptr;  // used by one reader at a time: the thread, or RunQueued's caller
  std::thread thread_;
};
