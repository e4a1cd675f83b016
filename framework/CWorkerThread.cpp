#include "framework/CWorkerThread.h"

#include <algorithm>
#include <chrono>

#include "framework/ErrorLog.h"

CWorkerThread::CWorkerThread(Body body)
    : body_(std::move(body)),
      creator_thread_id_(win32::GetCurrentThreadId()),
      creator_thread_(win32::GetCurrentThread()) {}

CWorkerThread::~CWorkerThread() {
  Stop();
  if (thread_) win32::CloseHandle(thread_);
}

uint32_t WorkerThreadEntry(void* wrapper) { return static_cast<CWorkerThread*>(wrapper)->Run(); }

bool CWorkerThread::Start(int priority, uint32_t affinity_mask) {
  if (thread_) return false;
  // The wrapper itself is the thread's argument: a heap cell carrying its
  // address would leak whenever a thread is terminated before it first runs.
  thread_ = win32::CreateThread(nullptr, 0, WorkerThreadEntry, this, win32::CREATE_SUSPENDED, &thread_id_);
  if (!thread_) {
    thread_id_ = 0;
    return false;
  }
  win32::SetThreadPriority(thread_, priority);
  affinity_mask_ = affinity_mask;
  // A mask with all of its low eight processors set means "anywhere".
  if (affinity_mask != 0 && (affinity_mask & 0xFF) != 0xFF) win32::SetThreadAffinityMask(thread_, affinity_mask);
  return true;
}

uint32_t CWorkerThread::Run() {
  if (!body_) return 0;
  // The loop works on its own copy of the body and of the stop flag, so that
  // nothing of the wrapper is read while the body runs.
  const Body body = body_;
  const std::shared_ptr<std::atomic<bool>> stop = stop_requested_;
  while (!stop->load() && !win32::ThreadTerminationRequested()) body();
  return 1;
}

void CWorkerThread::Stop() {
  if (!thread_) return;
  stop_requested_->store(true);
  // An idle thread is suspended at the end of its turn. A resume that comes
  // just before it suspends itself is lost, and a body may suspend twice in a
  // turn, so the wake is repeated until the thread has left or time is up:
  // every millisecond, so that a lost one holds up unloading little.
  constexpr uint32_t kWakeInterval_ms = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(stop_timeout_ms_);
  for (;;) {
    win32::ResumeThread(thread_);
    const auto left_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    const uint32_t wait_ms = static_cast<uint32_t>(std::clamp<int64_t>(left_ms, 0, kWakeInterval_ms));
    if (win32::WaitForSingleObject(thread_, wait_ms) == win32::WAIT_OBJECT_0) return;
    if (left_ms <= 0) break;
  }
  // Still inside its turn (a long pass, a slow save). Whatever the turn
  // reads may be freed as soon as this returns, so the thread is waited for
  // until it has left rather than given up on.
  LogBaseError("CWorkerThread: still busy at its stop timeout (ms), waiting for its turn to end", stop_timeout_ms_);
  win32::TerminateThread(thread_, 1);
}
