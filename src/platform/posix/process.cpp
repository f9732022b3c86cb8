// The process on POSIX: its environment, start-up settings and end.
// The WebAssembly build uses this file too (cmake/platform.cmake).
#include "platform/process.h"

#include <fenv.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/internal/process_start.h"
#include "platform/posix/process_start.h"

namespace platform {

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
  // x86-64 (SSE), arm64 and the other POSIX targets compute doubles in double
  // precision; only the rounding mode and the trap mask need setting.
#if defined(__x86_64__)
  // Straight into the control registers: the C library keeps fesetround and
  // its kin in the math library, which would cost the program a dynamic
  // library to load for two register writes. Both units: rounding to nearest,
  // every exception masked.
  constexpr unsigned kX87RoundingBits = 0x0C00u;
  constexpr unsigned kX87ExceptionMasks = 0x003Fu;
  constexpr unsigned kSseRoundingBits = 0x6000u;
  constexpr unsigned kSseExceptionMasks = 0x1F80u;
  unsigned short x87 = 0;
  asm volatile("fnstcw %0" : "=m"(x87));
  x87 = static_cast<unsigned short>((x87 & ~kX87RoundingBits) | kX87ExceptionMasks);
  asm volatile("fldcw %0" : : "m"(x87));
  unsigned sse = 0;
  asm volatile("stmxcsr %0" : "=m"(sse));
  sse = (sse & ~kSseRoundingBits) | kSseExceptionMasks;
  asm volatile("ldmxcsr %0" : : "m"(sse));
#elif defined(__aarch64__)
  // One register, FPCR, holds both: rounding mode RMode (bits 23:22, 0 for
  // to nearest) and the trap enables IOE, DZE, OFE, UFE, IXE (bits 8 to 12)
  // and IDE (bit 15). Written directly for the same reason as on x86-64.
  // The trap enables are optional: a core without trapping reads them as
  // zero and ignores writes, so clearing them holds on every core.
  constexpr std::uint64_t kRoundingBits = 0x00C00000u;
  constexpr std::uint64_t kTrapEnableBits = 0x00009F00u;
  std::uint64_t fpcr = 0;
  asm volatile("mrs %0, fpcr" : "=r"(fpcr));
  fpcr &= ~(kRoundingBits | kTrapEnableBits);
  asm volatile("msr fpcr, %0" : : "r"(fpcr));
#else
  fesetround(FE_TONEAREST);
#if defined(__GLIBC__)
  fedisableexcept(FE_ALL_EXCEPT);
#endif
#endif
}

void suppress_error_dialogs() {}

void exit_process(std::uint32_t status) {
  // The parent sees the low 8 bits of the status (waitpid's WEXITSTATUS).
  _exit(static_cast<int>(status & 0xFFu));
}

}  // namespace platform
