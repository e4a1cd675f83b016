#include "platform/win32/PeriodicCaller.h"

#include <condition_variable>
#include <mutex>

namespace win32 {

struct PeriodicCaller::Shared {
  std::chrono::milliseconds period;
  std::chrono::steady_clock::time_point next;
  std::function<void()> fire;
  std::mutex mutex;
  std::condition_variable wake;
  bool is_stopping = false;

  void Loop() {
    std::unique_lock lock(mutex);
    while (!is_stopping) {
      if (wake.wait_until(lock, next, [this] { return is_stopping; })) break;
      lock.unlock();
      fire();
      lock.lock();
      if (period.count() == 0) break;
      // Periods are counted from the schedule, not from the call, so the rate
      // does not drift; after a long stall the schedule restarts from now
      // instead of firing the missed periods in a burst.
      next += period;
      const auto now = std::chrono::steady_clock::now();
      if (next + period < now) next = now + period;
    }
  }
};

PeriodicCaller::PeriodicCaller(std::chrono::milliseconds due, std::chrono::milliseconds period,
                               std::function<void()> fire)
    : shared_(std::make_shared<Shared>()) {
  shared_->period = period;
  shared_->next = std::chrono::steady_clock::now() + due;
  shared_->fire = std::move(fire);
  thread_ = std::thread([shared = shared_] { shared->Loop(); });
}

PeriodicCaller::~PeriodicCaller() { Stop(); }

void PeriodicCaller::Stop() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->is_stopping = true;
  }
  shared_->wake.notify_all();
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else
    thread_.join();
}

}  // namespace win32
