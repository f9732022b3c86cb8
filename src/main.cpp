// examdraw: draws a distinct exam problem for every student of a group.
#include "diagnostics/diagnostics.h"
#include "platform/platform.h"
#include "records/streams.h"
#include "run/run_driver.h"

int main() {
  platform::start_process();
  platform::suppress_error_dialogs();
  platform::set_floating_point_environment();
  diagnostics::register_stream_closer(records::close_all_streams);
  run::run_assignment();
  diagnostics::finish_run();
}
