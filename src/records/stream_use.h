// Whether the run is in the middle of using a stream.
//
// Set and cleared by the run alone. The handlers that end the process from
// outside the run's ordinary course (a console event, a processor exception)
// interrupt the run and never return to it: they see the mark as the run left
// it, only read it, and leave a stream in use to the OS. A plain flag is
// enough for that, with the compiler kept from moving the stream's own
// accesses across it.
#pragma once

#include <atomic>
#include <csignal>

namespace records {

class InUseMark {
 public:
  void set() {
    in_use_ = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  void clear() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    in_use_ = 0;
  }
  bool is_set() const { return in_use_ != 0; }

 private:
  volatile std::sig_atomic_t in_use_ = 0;
};

// Marks a stream in use for a scope. end() ends the use early: a failure is
// reported with no stream in use, so that the ending closes it.
class StreamUse {
 public:
  explicit StreamUse(InUseMark& mark) : mark_(&mark) { mark_->set(); }
  ~StreamUse() { end(); }
  StreamUse(const StreamUse&) = delete;
  StreamUse& operator=(const StreamUse&) = delete;

  void end() {
    if (mark_ == nullptr) return;
    mark_->clear();
    mark_ = nullptr;
  }

 private:
  InUseMark* mark_;
};

}  // namespace records
