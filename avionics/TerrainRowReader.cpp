#include "avionics/TerrainRowReader.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/win32/RegularFile.h"

TerrainRowReader::~TerrainRowReader() {
  Stop();
  if (file_) std::fclose(file_);
}

void TerrainRowReader::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TerrainRowReader::SetFile(const std::string& path) {
  std::unique_lock lock(mutex_);
  queue_.clear();
  idle_.wait(lock, [&] { return !busy_; });
  if (file_) std::fclose(file_);
  file_ = path.empty() ? nullptr : win32::OpenRegularFile(path);
}

void TerrainRowReader::Request(const Read& read) {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    queue_.push_back(read);
    if (!manual_ && !thread_.joinable()) thread_ = std::thread(&TerrainRowReader::Loop, this);
  }
  wake_.notify_one();
}

void TerrainRowReader::Cancel() {
  std::unique_lock lock(mutex_);
  queue_.clear();
  idle_.wait(lock, [&] { return !busy_; });
}

void TerrainRowReader::RunQueued() {
  std::unique_lock lock(mutex_);
  while (!queue_.empty()) {
    const Read read = queue_.front();
    queue_.pop_front();
    Perform(read);
  }
}

void TerrainRowReader::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void TerrainRowReader::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    const Read read = queue_.front();
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    Perform(read);
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

void TerrainRowReader::Perform(const Read& read) {
  size_t got = 0;
  // The row's length comes from the file's index: never more than the slot.
  const auto capacity = static_cast<size_t>(std::max(read.capacity, 0));
  const size_t length = std::min(static_cast<size_t>(std::max(read.length, 0)), capacity);
  if (file_ && length > 0 && fseeko(file_, read.offset, SEEK_SET) == 0) got = std::fread(read.cells, 1, length, file_);
  // A short read leaves no cells of an earlier row behind.
  if (got < capacity) std::memset(read.cells + got, 0, capacity - got);
  std::atomic_ref<uint8_t>(*read.ready).store(1, std::memory_order_release);
}
