// The host side of the program in the page (web/page.html), placed before
// emscripten's own start-up code. The page starts one instance per run; the
// run's end reaches the page through Module.examdrawEnded.
//
// A trap of the wasm code (a RuntimeError) is reported by the program itself,
// as a processor exception is on the other systems.
Module["quit"] = function (status, toThrow) {
  if (toThrow instanceof WebAssembly.RuntimeError || toThrow instanceof RangeError) {
    Module.examdrawTrapStack = String(toThrow && toThrow.stack);
    var message = String(toThrow && toThrow.message);
    var code = 0xC0000005;
    if (toThrow instanceof RangeError || /call stack/i.test(message)) code = 0xC00000FD;
    else if (/divide by zero/i.test(message)) code = 0xC0000094;
    else if (/integer overflow/i.test(message)) code = 0xC0000095;
    else if (/unreachable/i.test(message)) code = 0xC000001D;
    try {
      // Ends the run through quit again, with the program's own status.
      Module["_examdraw_host_trap"](code);
    } catch (ended) {
      return;
    }
  }
  if (Module.examdrawEnded) Module.examdrawEnded(status, toThrow);
  throw toThrow;
};
