#include <fenv.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/platform.h"

namespace platform {

void record_process_start();
void claim_standard_descriptors();

void start_process() {
  record_process_start();
  // A write into a pipe whose reader has gone must come back as EPIPE, so that
  // it is reported like any other failed write.
  signal(SIGPIPE, SIG_IGN);
  // Likewise a write past the file-size limit: it fails with EFBIG.
  signal(SIGXFSZ, SIG_IGN);
  claim_standard_descriptors();
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void set_floating_point_environment() {
  // x86-64 and the other POSIX targets compute doubles in double precision
  // (SSE); only the rounding mode and the trap mask need setting.
  fesetround(FE_TONEAREST);
#if defined(__GLIBC__)
  fedisableexcept(FE_ALL_EXCEPT);
#endif
}

void suppress_error_dialogs() {}

void yield_processor() {
  sched_yield();
}

void exit_process(std::uint32_t status) {
  // The parent sees the low 8 bits of the status (waitpid's WEXITSTATUS).
  _exit(static_cast<int>(status & 0xFFu));
}

}  // namespace platform
