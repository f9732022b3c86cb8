// Preloaded by the end-to-end tests that stop the calendar of the WebAssembly
// program under node (node --require, which a worker thread inherits).
//
// EXAMDRAW_FROZEN_CALENDAR_MS: on every thread, Date.now(), the calendar the
// program reads its time and date from, stands at these milliseconds since
// 1970; performance.now(), its elapsed time, and node's own clocks run on.
//
// EXAMDRAW_START_GATE: on the main thread only, before examdraw.js runs, the
// process waits at this FIFO until the test has opened it for writing and
// closed it again, so that it has run for as long as the test held the gate
// before the program's worker starts.
"use strict";

const frozen = Number(process.env.EXAMDRAW_FROZEN_CALENDAR_MS);
if (process.env.EXAMDRAW_FROZEN_CALENDAR_MS && Number.isFinite(frozen)) {
  Date.now = function () {
    return frozen;
  };
}

const gate = process.env.EXAMDRAW_START_GATE;
if (gate && require("worker_threads").isMainThread) {
  // The open waits for the test's writer; the read, for its close.
  require("fs").readFileSync(gate);
}
