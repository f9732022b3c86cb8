// The frozen clock of the frozen-clock tests, for the node program: what
// libfaketime is to a native run. Loaded with node's --require, which node
// applies to the worker thread that runs the program as well as to its main
// thread. It stands the calendar clock still at FAKETIME, given as whole
// seconds since 1970-01-01 00:00:00 UTC (FAKETIME_FMT=%s, as libfaketime reads
// it), and the clock of the elapsed time at 0 in every thread, so that the
// seed is the calendar seconds alone.
"use strict";

if (process.env.FAKETIME_FMT !== "%s" || !/^-?\d+$/.test(process.env.FAKETIME || "")) {
  throw new Error("node_frozen_clock.js: FAKETIME must be whole seconds, with FAKETIME_FMT=%s");
}
const frozenMilliseconds = Number(process.env.FAKETIME) * 1000;

const RealDate = Date;
class FrozenDate extends RealDate {
  constructor(...fields) {
    if (fields.length === 0) super(frozenMilliseconds);
    else super(...fields);
  }
  static now() {
    return frozenMilliseconds;
  }
}
globalThis.Date = FrozenDate;

performance.now = () => 0;
Object.defineProperty(performance, "timeOrigin", { value: 0 });
