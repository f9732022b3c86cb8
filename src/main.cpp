// examdraw: draws a distinct exam problem for every student of a group.
#include "diagnostics/diagnostics.h"
#include "platform/platform.h"
#include "records/streams.h"
#include "run/run_driver.h"

int main() {
  platform::start_process();
  // Nothing is written before the first prompt. The handlers come last: what
  // they need is in place before they can run.
  diagnostics::register_stream_closer(records::close_all_streams);
  diagnostics::install_console_event_handler();
  diagnostics::apply_error_dialog_switch();
  platform::set_floating_point_environment();
  diagnostics::install_processor_exception_handler();
  run::run_assignment();
  diagnostics::finish_run();
}
