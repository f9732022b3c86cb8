// examdraw: draws a distinct exam problem for every student of a group.
#include "diagnostics/diagnostics.h"
#include "platform/platform.h"
#include "records/streams.h"
#include "run/run_driver.h"

int main() {
  platform::start_process();
  diagnostics::register_stream_closer(records::close_all_streams);
  // Nothing is written before the first prompt; the order matters: the
  // console events are set up before any other thread exists.
  diagnostics::handle_console_events();
  diagnostics::apply_error_dialog_switch();
  platform::set_floating_point_environment();
  diagnostics::handle_processor_exceptions();
  run::run_assignment();
  diagnostics::finish_run();
}
