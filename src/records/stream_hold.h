// Who is using a stream at the moment: the run while it writes or reads, the
// console-event handler while it closes streams at the end of the process.
#pragma once

#include <atomic>
#include <thread>

namespace records {

// A lock in the shape of std::mutex (lock, try_lock, unlock), so that
// std::unique_lock and std::lock_guard work with it, made of one atomic flag:
// the run takes it for every record it writes, and an uncontended flag costs a
// fraction of a mutex. The only contender is the event handler, which only
// ever try_locks and then ends the process; the run waits for it by yielding.
// A try_lock by the thread that already holds it fails instead of being
// undefined, which is what the fault handler needs when it interrupts a write.
class StreamHold {
 public:
  void lock() {
    while (held_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  }
  bool try_lock() { return !held_.exchange(true, std::memory_order_acquire); }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

}  // namespace records
