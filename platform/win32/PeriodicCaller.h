#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// The timer thread behind both timer stand-ins: calls fire() after the due
// time and then once per period (once only with a period of 0), on its own
// thread, until stopped.
namespace win32 {

class PeriodicCaller {
 public:
  PeriodicCaller(std::chrono::milliseconds due, std::chrono::milliseconds period, std::function<void()> fire);
  ~PeriodicCaller();
  PeriodicCaller(const PeriodicCaller&) = delete;
  PeriodicCaller& operator=(const PeriodicCaller&) = delete;

  // No call starts after Stop returns. A call in progress is waited for, unless
  // Stop runs inside that call: the thread then finishes on its own, on state
  // it shares, so the caller may be destroyed at once.
  void Stop();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace win32
