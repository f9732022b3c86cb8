#include "run/start_up.h"

#include "diagnostics/switches.h"
#include "ending/handlers.h"
#include "platform/process.h"

namespace run {

void start_up() {
  platform::start_process();
  // The handlers come last: what they need is in place before they can run.
  ending::install_console_event_handler();
  diagnostics::apply_error_dialog_switch();
  platform::set_floating_point_environment();
  ending::install_processor_exception_handler();
}

}  // namespace run
