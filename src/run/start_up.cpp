#include "run/start_up.h"

#include "diagnostics/diagnostics.h"
#include "platform/process.h"
#include "records/streams.h"

namespace run {

void start_up() {
  platform::start_process();
  // The handlers come last: what they need is in place before they can run.
  diagnostics::register_stream_closer(records::close_all_streams);
  diagnostics::install_console_event_handler();
  diagnostics::apply_error_dialog_switch();
  platform::set_floating_point_environment();
  diagnostics::install_processor_exception_handler();
}

}  // namespace run
