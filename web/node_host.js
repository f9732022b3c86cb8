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

// This file runs on the worker thread that web/node_launcher.js started.
var examdrawHost = require("worker_threads").workerData;
var examdrawControl = examdrawHost.control;
var examdrawFs = require("fs");

// The elapsed time counts from the process's start, as a console program's
// does, not from the worker's.
Module.examdrawTimeShift = performance.timeOrigin - examdrawHost.timeOrigin;
Module.examdrawScript = examdrawHost.script;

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
  // A console event waiting for the program is delivered at its next call
  // on the host: a read (which the event interrupts), a write, a wait.
  var write = FS.write;
  FS.write = function () {
    examdrawDeliverConsoleEvent();
    return write.apply(this, arguments);
  };
  // A device or a pipe opened by its name (the terminal the console output
  // falls back to) takes no position: emscripten takes every file it opens
  // for one that does, and node's positioned write fails on it.
  // Emscripten cuts each part of a path to 255 characters and opens what is
  // left, creating it if asked: a name the system refuses as too long left
  // an empty file of the cut name behind. The system's own answer is given.
  var open = FS.open;
  FS.open = function (path) {
    if (typeof path === "string" && path.split("/").some(function (part) { return part.length > 255; })) {
      throw new FS.ErrnoError(ERRNO_CODES.ENAMETOOLONG);
    }
    var stream = open.apply(this, arguments);
    if (!stream.stream_ops && stream.nfd !== undefined) {
      try {
        if (!examdrawFs.fstatSync(stream.nfd).isFile()) stream.seekable = false;
      } catch (error) {
        // Left as it was: the operations on it will tell.
      }
    }
    return stream;
  };
  var read = FS.read;
  FS.read = function (stream, buffer, offset, length, position) {
    examdrawDeliverConsoleEvent();
    if (stream.stream_ops || !examdrawIsTerminal(stream)) return read.apply(this, arguments);
    return examdrawReadOnMainThread(stream, buffer, offset, length);
  };
}];

// The standard descriptors the process was started without are closed for
// the program, as they were for the process; node's /dev/null on them is left
// to node. The runtime's start has opened them: this runs after it, before
// main.
Module["onRuntimeInitialized"] = function () {
  examdrawHost.closedDescriptors.forEach(function (fd) {
    FS.closeStream(fd);
  });
};

Module.examdrawDeliverConsoleEvent = examdrawDeliverConsoleEvent;
Module.examdrawWatchConsoleEvents = function () {
  Atomics.store(examdrawControl, 3, 1);
};

// The host's wait for input, which a console event ends.
Module.examdrawWaitForInput = function (milliseconds) {
  Atomics.wait(examdrawControl, 0, 0, milliseconds);
  examdrawDeliverConsoleEvent();
};

function examdrawDeliverConsoleEvent() {
  var event = Atomics.load(examdrawControl, 0);
  if (event <= 0 || Atomics.compareExchange(examdrawControl, 0, event, -event) !== event) return;
  // Ends the process: the handler never returns.
  Module["_examdraw_host_console_event"](event - 1);
}

function examdrawIsTerminal(stream) {
  if (stream.examdrawIsTerminal === undefined) {
    stream.examdrawIsTerminal = require("tty").isatty(stream.nfd);
  }
  return stream.examdrawIsTerminal;
}

// A read of a terminal may wait for as long as the user likes: it is made by
// the main thread, and this thread waits for its outcome or for a console
// event, whichever comes first. Other reads (files, pipes) are made here:
// they take only what the program asks for, and an event that comes during
// one is delivered when it returns.
function examdrawReadOnMainThread(stream, buffer, offset, length) {
  Atomics.store(examdrawControl, 1, 1);
  require("worker_threads").parentPort.postMessage({ readFrom: stream.nfd, capacity: length });
  while (Atomics.load(examdrawControl, 1) === 1) {
    examdrawDeliverConsoleEvent();
    Atomics.wait(examdrawControl, 1, 1, 100);
  }
  var outcome = Atomics.load(examdrawControl, 2);
  if (outcome < 0) {
    var errnos = require("os").constants.errno;
    var name = Object.keys(errnos).find(function (code) { return errnos[code] === -outcome; });
    throw new FS.ErrnoError(ERRNO_CODES[name] || ERRNO_CODES.EIO);
  }
  buffer.set(new Int8Array(examdrawHost.readBytes, 0, outcome), offset);
  return outcome;
}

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
    examdrawFs.writeSync(2, String(toThrow && toThrow.stack || toThrow) + "\n");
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
