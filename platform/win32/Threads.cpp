#include "platform/win32/Threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace win32 {

namespace {

struct ThreadState {
  std::mutex mutex;
  std::condition_variable changed;
  ThreadStartRoutine start = nullptr;
  void* parameter = nullptr;
  pid_t tid = 0;
  bool has_tid = false;
  uint32_t suspend_count = 0;
  bool is_waiting_suspended = false;
  bool has_started_body = false;
  bool has_left = false;
  bool is_ended = false;  // what waiters see: returned or terminated
  bool termination_requested = false;
  bool was_terminated = false;
  uint32_t exit_code = STILL_ACTIVE;
  int priority = THREAD_PRIORITY_NORMAL;
  bool has_affinity_request = false;
  uint64_t affinity_mask = 0;
};

thread_local ThreadState* t_current = nullptr;

}  // namespace

struct ThreadObject {
  std::shared_ptr<ThreadState> state;
};

namespace {

ThreadObject g_current_pseudo_handle;

ThreadState* Resolve(ThreadHandle handle) {
  if (handle == &g_current_pseudo_handle) return t_current;
  return handle ? handle->state.get() : nullptr;
}

// Waits while the thread is suspended; false when it was woken to leave.
bool WaitWhileSuspended(ThreadState& s, std::unique_lock<std::mutex>& lock) {
  s.is_waiting_suspended = true;
  s.changed.notify_all();
  s.changed.wait(lock, [&] { return s.suspend_count == 0 || s.termination_requested; });
  s.is_waiting_suspended = false;
  return !s.termination_requested;
}

void ThreadMain(std::shared_ptr<ThreadState> state) {
  ThreadState& s = *state;
  t_current = &s;
  bool runs;
  {
    std::unique_lock lock(s.mutex);
    s.tid = gettid();
    s.has_tid = true;
    s.changed.notify_all();
    runs = s.suspend_count == 0 ? !s.termination_requested : WaitWhileSuspended(s, lock);
    s.has_started_body = runs;
  }
  const uint32_t code = runs ? s.start(s.parameter) : 0;
  std::lock_guard lock(s.mutex);
  if (!s.was_terminated) s.exit_code = code;
  s.is_ended = true;
  s.has_left = true;
  s.changed.notify_all();
}

// Windows priorities run from -15 to 15 with 0 normal; nice values from 19
// (lowest) to -20. Five nice steps per priority step keeps the ordering.
int NiceForPriority(int priority) {
  int nice = -5 * priority;
  if (nice > 19) nice = 19;
  if (nice < -20) nice = -20;
  return nice;
}

cpu_set_t CpuSetFromMask(uint64_t mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu)
    if (mask & (uint64_t{1} << cpu)) CPU_SET(cpu, &set);
  return set;
}

}  // namespace

ThreadHandle CreateThread(void*, size_t, ThreadStartRoutine start, void* parameter, uint32_t flags,
                          uint32_t* thread_id) {
  if (!start) return nullptr;
  auto state = std::make_shared<ThreadState>();
  state->start = start;
  state->parameter = parameter;
  state->suspend_count = (flags & CREATE_SUSPENDED) ? 1 : 0;
  try {
    // Detached from the start: waiters use the ended flag, never join, so a
    // thread that outlives its termination cannot block anyone.
    std::thread(ThreadMain, state).detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  {
    // The id must exist before the caller can set priority or affinity.
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return state->has_tid; });
    if (thread_id) *thread_id = static_cast<uint32_t>(state->tid);
  }
  return new ThreadObject{std::move(state)};
}

ThreadHandle GetCurrentThread() { return &g_current_pseudo_handle; }

uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(gettid()); }

uint32_t ResumeThread(ThreadHandle thread) {
  ThreadState* s = Resolve(thread);
  if (!s) return kSuspendFailed;
  std::lock_guard lock(s->mutex);
  const uint32_t previous = s->suspend_count;
  if (s->suspend_count > 0 && --s->suspend_count == 0) s->changed.notify_all();
  return previous;
}

uint32_t SuspendThread(ThreadHandle thread) {
  ThreadState* s = Resolve(thread);
  if (!s || s != t_current) return kSuspendFailed;
  std::unique_lock lock(s->mutex);
  const uint32_t previous = s->suspend_count;
  if (s->termination_requested) return previous;
  ++s->suspend_count;
  WaitWhileSuspended(*s, lock);
  return previous;
}

bool SetThreadPriority(ThreadHandle thread, int priority) {
  ThreadState* s = Resolve(thread);
  if (!s) return false;
  pid_t tid;
  {
    std::lock_guard lock(s->mutex);
    s->priority = priority;
    tid = s->tid;
  }
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceForPriority(priority));
  return true;
}

uint64_t SetThreadAffinityMask(ThreadHandle thread, uint64_t mask) {
  ThreadState* s = Resolve(thread);
  if (!s || mask == 0) return 0;
  pid_t tid;
  uint64_t previous;
  {
    std::lock_guard lock(s->mutex);
    tid = s->tid;
    previous = s->has_affinity_request ? s->affinity_mask : 0;
    s->has_affinity_request = true;
    s->affinity_mask = mask;
  }
  if (previous == 0) {
    cpu_set_t current;
    if (sched_getaffinity(tid, sizeof current, &current) == 0)
      for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &current)) previous |= uint64_t{1} << cpu;
  }
  const cpu_set_t wanted = CpuSetFromMask(mask);
  if (sched_setaffinity(tid, sizeof wanted, &wanted) != 0) return 0;
  return previous != 0 ? previous : mask;
}

uint32_t WaitForSingleObject(ThreadHandle thread, uint32_t timeout_ms) {
  ThreadState* s = Resolve(thread);
  if (!s) return WAIT_FAILED;
  std::unique_lock lock(s->mutex);
  auto ended = [&] { return s->is_ended; };
  if (timeout_ms == INFINITE) {
    s->changed.wait(lock, ended);
    return WAIT_OBJECT_0;
  }
  return s->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), ended) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool TerminateThread(ThreadHandle thread, uint32_t exit_code) {
  ThreadState* s = Resolve(thread);
  if (!s) return false;
  std::unique_lock lock(s->mutex);
  if (s->is_ended) return true;
  s->termination_requested = true;
  s->was_terminated = true;
  s->exit_code = exit_code;
  s->is_ended = true;
  s->changed.notify_all();
  // The caller counts on the thread touching nothing any more once this
  // returns (it may free what the thread works on next), so a thread still
  // busy is waited for until it has left.
  if (s != t_current) s->changed.wait(lock, [&] { return s->has_left; });
  return true;
}

bool GetExitCodeThread(ThreadHandle thread, uint32_t* exit_code) {
  ThreadState* s = Resolve(thread);
  if (!s || !exit_code) return false;
  std::lock_guard lock(s->mutex);
  *exit_code = s->exit_code;
  return true;
}

bool CloseHandle(ThreadHandle thread) {
  if (!thread || thread == &g_current_pseudo_handle) return false;
  delete thread;
  return true;
}

bool ThreadTerminationRequested() {
  ThreadState* s = t_current;
  if (!s) return false;
  std::lock_guard lock(s->mutex);
  return s->termination_requested;
}

ThreadRecord InspectThread(ThreadHandle thread) {
  ThreadRecord r;
  ThreadState* s = Resolve(thread);
  if (!s) return r;
  std::lock_guard lock(s->mutex);
  r.priority = s->priority;
  r.has_affinity_request = s->has_affinity_request;
  r.affinity_mask = s->affinity_mask;
  r.suspend_count = s->suspend_count;
  r.is_waiting_suspended = s->is_waiting_suspended;
  r.has_started_body = s->has_started_body;
  r.has_left = s->has_left;
  r.was_terminated = s->was_terminated;
  return r;
}

}  // namespace win32
