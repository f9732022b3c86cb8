#include "platform/process.h"

#include <float.h>
#include <windows.h>

#include <vector>

#include "platform/internal/process_start.h"

namespace platform {

void start_process() {
  record_process_start();
}

std::optional<std::string> environment_variable(const char* name) {
  std::vector<char> value(256);
  for (;;) {
    SetLastError(NO_ERROR);
    const DWORD length =
        GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    // 0 is both "unset" and "set but empty"; only the error code tells them apart.
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) return std::string(value.data(), length);
    value.resize(length);  // the size it needs, terminator included
  }
}

void set_floating_point_environment() {
  // Doubles are computed in SSE2 registers (the 32-bit build is compiled with
  // -mfpmath=sse), but the x87 unit is set up as well, so that nothing computed
  // there (the C library's own routines) carries extended precision.
  unsigned int current = 0;
#if defined(__i386__)
  _controlfp_s(&current, _PC_53 | _RC_NEAR | _MCW_EM, _MCW_PC | _MCW_RC | _MCW_EM);
#else
  // The 64-bit run-time keeps the x87 precision fixed and refuses _MCW_PC.
  _controlfp_s(&current, _RC_NEAR | _MCW_EM, _MCW_RC | _MCW_EM);
#endif
}

void suppress_error_dialogs() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

void exit_process(std::uint32_t status) {
  ExitProcess(status);
}

}  // namespace platform
