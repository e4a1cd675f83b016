#pragma once
#include <cstddef>
#include <cstdint>

// Stand-in for the thread calls of the platform: threads created suspended,
// resumed by another thread or suspending themselves, priorities, affinity,
// a bounded wait and termination.
//
// A Linux thread cannot be killed from outside. TerminateThread therefore
// marks the thread as ended for every waiter, wakes it when it is suspended,
// and waits until it has left: code that loops over a body (the worker thread
// wrapper) asks ThreadTerminationRequested() and stops calling it, so a busy
// thread leaves when its current call of the body returns. Once
// TerminateThread returns, the thread touches nothing, as on the platform.
namespace win32 {

struct ThreadObject;
// What CreateThread hands out; CloseHandle frees it (the thread itself lives on).
using ThreadHandle = ThreadObject*;
using ThreadStartRoutine = uint32_t (*)(void* parameter);

inline constexpr uint32_t CREATE_SUSPENDED = 0x4;
inline constexpr uint32_t INFINITE = 0xFFFFFFFF;
inline constexpr uint32_t WAIT_OBJECT_0 = 0;
inline constexpr uint32_t WAIT_TIMEOUT = 258;
inline constexpr uint32_t WAIT_FAILED = 0xFFFFFFFF;
inline constexpr uint32_t STILL_ACTIVE = 259;
inline constexpr uint32_t kSuspendFailed = 0xFFFFFFFF;

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Null when the thread cannot be created. thread_id (optional) receives the
// thread's id before the call returns.
ThreadHandle CreateThread(void* security, size_t stack_size, ThreadStartRoutine start, void* parameter,
                          uint32_t flags, uint32_t* thread_id);
// Pseudo-handle of the calling thread; valid only on that thread, never closed.
ThreadHandle GetCurrentThread();
uint32_t GetCurrentThreadId();

// Both return the suspend count before the call, or kSuspendFailed. Resuming a
// thread that is not suspended does nothing (and returns 0), so a resume that
// comes just before the thread suspends itself is lost, as on the platform.
uint32_t ResumeThread(ThreadHandle thread);
// Only a thread suspending itself is supported; it waits until resumed or
// terminated.
uint32_t SuspendThread(ThreadHandle thread);

// Recorded always; applied as the thread's nice value where Linux lets us
// (raising priority needs privileges, a refusal is ignored).
bool SetThreadPriority(ThreadHandle thread, int priority);
// Recorded always; applied over the processors that exist. Returns the previous
// mask, or 0 when no processor of the mask can be used.
uint64_t SetThreadAffinityMask(ThreadHandle thread, uint64_t mask);

// WAIT_OBJECT_0 once the thread ended or was terminated, else WAIT_TIMEOUT.
uint32_t WaitForSingleObject(ThreadHandle thread, uint32_t timeout_ms);
bool TerminateThread(ThreadHandle thread, uint32_t exit_code);
bool GetExitCodeThread(ThreadHandle thread, uint32_t* exit_code);
bool CloseHandle(ThreadHandle thread);

// True on a stand-in thread that TerminateThread was called for.
bool ThreadTerminationRequested();

// What tests can see of a thread.
struct ThreadRecord {
  int priority = THREAD_PRIORITY_NORMAL;
  bool has_affinity_request = false;
  uint64_t affinity_mask = 0;  // last mask asked for
  uint32_t suspend_count = 0;
  bool is_waiting_suspended = false;  // blocked in a suspension right now
  bool has_started_body = false;
  bool has_left = false;  // the start routine returned (or never ran)
  bool was_terminated = false;
};
ThreadRecord InspectThread(ThreadHandle thread);

}  // namespace win32
