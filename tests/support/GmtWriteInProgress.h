#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#include "blocks/StatesSystemData.h"
#include "framework/CStatesSystem.h"
#include "framework/SeqLock.h"

// Calls read on a thread of its own while a write of the GMT record stands
// half done: the sequence count odd and only the first `stored` bytes of `to`
// in place, as a writer at a carry leaves the record between two byte stores.
// The write is finished once the reader has had time to copy. A reader that
// takes the record whole waits for the end of the write; a plain read takes
// the mixed record.
template <class Read>
void ReadDuringGmtWrite(StatesSystemData& states, const StatesTimeType& to, size_t stored, Read read) {
  auto* record = reinterpret_cast<unsigned char*>(&states.time_GMT);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&to);
  SeqLock& count = GmtTimeCount();
  count.BeginWrite();
  SeqLock::StoreBytes(record, bytes, stored);
  std::atomic<bool> started{false};
  std::thread reader([&] {
    started.store(true);
    read();
  });
  while (!started.load()) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  SeqLock::StoreBytes(record + stored, bytes + stored, sizeof to - stored);
  count.EndWrite();
  reader.join();
}

// The last second of 2026 and the first of 2027, calendar fields only: a
// write between them that has stored the day but not yet the month and year
// leaves 2026-12-01.
inline StatesTimeType LastSecondOf2026() { return StatesTimeType{59, 59, 23, 31, 12, 2026, 0.0, 0}; }
inline StatesTimeType FirstSecondOf2027() { return StatesTimeType{0, 0, 0, 1, 1, 2027, 0.0, 0}; }
