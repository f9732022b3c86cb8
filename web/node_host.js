// The host side of examdraw.js under node, placed before emscripten's own
// start-up code.
//
// Node's built-in fetch (node 18 and later) makes this emscripten (3.1.6)
// believe it runs where the module is fetched over the network: it asks fetch
// for the wasm by its file path, which fetch refuses as an invalid URL, and
// the program never starts. Under node the module is read from the file.
if (typeof process === "object" && process.versions && process.versions.node) {
  globalThis.fetch = undefined;
}

// The program's environment is the process's: emscripten would give it a
// made-up one of its own (USER=web_user, HOME=/home/web_user, ...), and the
// FOR_* settings would never reach it.
Module["preRun"] = [function () {
  ["USER", "LOGNAME", "PATH", "PWD", "HOME", "LANG", "_"].forEach(function (name) {
    ENV[name] = undefined;
  });
  Object.keys(process.env).forEach(function (name) {
    ENV[name] = process.env[name];
  });
}];

// How the run ends. A trap of the wasm code (a RuntimeError) is reported by
// the program itself, as a processor exception is on the other systems: the
// trap's kind in the exception codes of src/platform/exceptions.h.
Module["quit"] = function (status, toThrow) {
  if (toThrow instanceof WebAssembly.RuntimeError ||
      (toThrow instanceof RangeError && /call stack/i.test(String(toThrow.message)))) {
    examdrawReportTrap(toThrow);
  }
  if (toThrow && toThrow.name !== "ExitStatus") {
    // Not the program's own end: whatever the host met is shown as it is.
    process.stderr.write(String(toThrow && toThrow.stack || toThrow) + "\n");
  }
  process.exit(status);
};

function examdrawTrapCode(error) {
  var message = String(error && error.message);
  if (/call stack/i.test(message)) return 0xC00000FD;
  if (/divide by zero/i.test(message)) return 0xC0000094;
  if (/integer overflow/i.test(message)) return 0xC0000095;
  if (/unreachable/i.test(message)) return 0xC000001D;
  return 0xC0000005;
}

function examdrawReportTrap(error) {
  Module.examdrawTrapStack = String(error && error.stack);
  // Returns only when the run had not set its handler up yet.
  Module["_examdraw_host_trap"](examdrawTrapCode(error));
}
