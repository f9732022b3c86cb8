/*
 * Ends the run for a failed stream operation: an optional console-event wait, an OS error line,
 * then fail.
 */
#include "ending/stream_failure.h"

#include "diagnostics/issue.h"
#include "ending/termination.h"

namespace ending {

void report_stream_failure(const StreamFailure& failure) {
  // An event arriving during this wait ends the process from its handler, so no report follows.
  if (failure.may_follow_console_event) let_console_event_end_run_first();
  if (failure.os_error) diagnostics::issue_os_error_line(*failure.os_error);
  fail(failure.error_number, {failure.unit, failure.name});
}

}  // namespace ending
