#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/win32/Threads.h"

// Small thread wrapper for the three worker threads, the polling tick thread
// and the display render threads. The thread is created suspended and calls
// the body over and over; whoever owns it resumes it, and the body may suspend
// its own thread.
class CWorkerThread {
 public:
  using Body = std::function<void()>;
  static constexpr uint32_t kDefaultStopTimeout_ms = 2000;

  explicit CWorkerThread(Body body);
  // Stops the thread (bounded, see Stop) before the wrapper goes.
  virtual ~CWorkerThread();
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  // Creates the thread suspended with the priority and, when the mask is not 0
  // and its low 8 bits are not all set, the affinity mask (a refusal is
  // ignored). False, and nothing done, when a thread exists already.
  bool Start(int priority, uint32_t affinity_mask);
  // The thread's loop: calls the body until a stop is asked for or the thread
  // is terminated; returns 0 at once when there is no body.
  virtual uint32_t Run();
  // Asks the thread to leave its loop after the current turn and wakes it when
  // it is suspended; returns as soon as it has left. A thread still in its
  // turn at the stop timeout is terminated (one log line) and, as the stand-in
  // cannot kill it, waited for until the turn ends: once Stop returns the
  // thread touches nothing.
  void Stop();

  void SetStopTimeout(uint32_t timeout_ms) { stop_timeout_ms_ = timeout_ms; }
  uint32_t StopTimeout() const { return stop_timeout_ms_; }
  uint32_t AffinityMask() const { return affinity_mask_; }
  uint32_t ThreadId() const { return thread_id_; }
  win32::ThreadHandle Handle() const { return thread_; }
  uint32_t CreatorThreadId() const { return creator_thread_id_; }

 private:
  Body body_;
  // Shared with the running loop, which must not touch the wrapper itself.
  std::shared_ptr<std::atomic<bool>> stop_requested_ = std::make_shared<std::atomic<bool>>(false);
  uint32_t affinity_mask_ = 0;
  uint32_t stop_timeout_ms_ = kDefaultStopTimeout_ms;
  uint32_t thread_id_ = 0;
  win32::ThreadHandle thread_ = nullptr;
  uint32_t creator_thread_id_ = 0;
  win32::ThreadHandle creator_thread_ = nullptr;  // pseudo-handle
};

// Thread entry: runs the wrapper it is given.
uint32_t WorkerThreadEntry(void* wrapper);
