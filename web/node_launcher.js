// examdraw.js under node: the first lines of the file, on node's main thread.
//
// The program runs on a worker thread, and this thread stays free to see what
// only a host can see. A program blocked in a read on node's main thread
// leaves no room for a signal listener: node's default for control-C kills
// the process without a word. Here the main thread catches the console
// signals and hands each to the program as a console event, which ends the
// run as on the other systems (web/node_host.js delivers it). For the same
// reason the program's reads of a terminal are made here, without blocking
// this thread, and their bytes passed to the worker.
//
// Node also opens /dev/null on a standard descriptor that the process was
// started without, before any script runs, and it opens it for reading and
// writing. A shell's redirection opens /dev/null for one or the other, so a
// standard descriptor on /dev/null open both ways is taken for one the
// process was started without, and the program finds it closed. The one
// start that looks the same is a daemon's, which some service managers give
// /dev/null that way: there the program ends with the closed stream's
// diagnostic, as it would without the descriptor. Without /proc (not Linux)
// nothing can be told, and what node gives stays.
//
// A signal that arrives before the program watches for console events keeps
// its default. Node resets the signals that the process was started with
// ignored, so that instruction is lost before this script runs.
//
// SIGUSR1 is node's own: by default it opens node's inspector on
// 127.0.0.1:9229 and the run goes on. The program leaves SIGUSR1 to the
// system, whose default ends the process by it; so it does here, from the
// moment this script runs.
var examdrawThreads = require("worker_threads");
if (examdrawThreads.isMainThread) {
  examdrawLaunch();
  return;
}

function examdrawLaunch() {
  var fs = require("fs");
  var os = require("os");

  // With its listener gone, node leaves the signal its default action.
  process.on("SIGUSR1", function () {
    process.removeAllListeners("SIGUSR1");
    process.kill(process.pid, "SIGUSR1");
  });

  function reopenedByNode(fd) {
    try {
      if (fs.readlinkSync("/proc/self/fd/" + fd) !== "/dev/null") return false;
      var flags = /^flags:\s*([0-7]+)/m.exec(fs.readFileSync("/proc/self/fdinfo/" + fd, "latin1"));
      return Boolean(flags) && (parseInt(flags[1], 8) & 3) === 2;  // O_RDWR
    } catch (error) {
      return false;
    }
  }
  var closed = [0, 1, 2].filter(reopenedByNode);

  // [0] the console event waiting to be delivered (its number + 1; negated
  // once taken), [1] the state of the read asked for (1 asked, 2 done), [2]
  // its outcome (bytes read, or minus the errno), [3] whether the program
  // watches for console events.
  var control = new Int32Array(new SharedArrayBuffer(16));
  var readBytes = new SharedArrayBuffer(1 << 16);
  var worker = new examdrawThreads.Worker(__filename, {
    argv: process.argv.slice(2),
    workerData: {
      control: control,
      readBytes: readBytes,
      closedDescriptors: closed,
      timeOrigin: performance.timeOrigin,
      script: process.argv[1],
    },
  });

  // The console events in the order of src/platform/events.h.
  var events = { SIGINT: 1, SIGQUIT: 2, SIGHUP: 3 };
  Object.keys(events).forEach(function (signal) {
    process.on(signal, function () {
      if (Atomics.load(control, 3) === 0) {
        process.removeAllListeners(signal);
        process.kill(process.pid, signal);
        return;
      }
      // One event at most, as the program's handler ends the run.
      if (Atomics.compareExchange(control, 0, 0, events[signal]) !== 0) return;
      Atomics.notify(control, 0);
      Atomics.notify(control, 1);
    });
  });

  // The console's reads. A read blocked in another thread would hold the
  // process at its exit (node joins its threads), so the terminal is read
  // here, as a stream of the event loop, and only while the program waits
  // for bytes: what it has not asked for stays typed-ahead in the terminal.
  var terminal = null;
  var typed = [];
  var ended = 0;  // 1 at the end of input, minus the errno of a failure
  function answerRead(capacity) {
    var outcome = 0;
    if (typed.length > 0) {
      var bytes = typed[0];
      outcome = Math.min(bytes.length, capacity, readBytes.byteLength);
      bytes.copy(Buffer.from(readBytes), 0, 0, outcome);
      if (outcome < bytes.length) typed[0] = bytes.subarray(outcome);
      else typed.shift();
    } else if (ended < 0) {
      outcome = ended;
    }
    Atomics.store(control, 2, outcome);
    Atomics.store(control, 1, 2);
    Atomics.notify(control, 1);
  }
  // The end of the terminal's input, or its failure. A terminal that has
  // hung up ends its reads a moment before its SIGHUP reaches this thread;
  // the hang-up's event decides the run, as it does when it comes first, so
  // the read's end waits for it (a second at most). The program's own wait
  // for the same event after a failed console read is kConsoleEventGrace
  // (src/ending/termination.cpp, 500 ms): the two waits follow one another
  // for one read, so change either with the other in mind.
  var kHangUpWaitMs = 1000;
  function answerEnd(fd, capacity, waited) {
    waited = waited || 0;
    if (Atomics.load(control, 0) !== 0 || waited >= kHangUpWaitMs || require("tty").isatty(fd)) {
      answerRead(capacity);
      return;
    }
    setTimeout(function () { answerEnd(fd, capacity, waited + 10); }, 10);
  }
  worker.on("message", function (message) {
    if (message.readFrom === undefined) return;
    var fd = message.readFrom;
    if (terminal === null) {
      try {
        terminal = new (require("tty").ReadStream)(fd);
      } catch (error) {
        // A terminal already gone cannot be set up for reading.
        terminal = { waiting: 0 };
        ended = -os.constants.errno.EIO;
      }
      if (ended === 0) {
        terminal.pause();
        terminal.on("data", function (bytes) {
          typed.push(bytes);
          terminal.pause();
          if (terminal.waiting) answerRead(terminal.waiting);
          terminal.waiting = 0;
        });
        terminal.on("end", function () {
          ended = 1;
          if (terminal.waiting) answerEnd(fd, terminal.waiting);
          terminal.waiting = 0;
        });
        terminal.on("error", function (error) {
          ended = -(os.constants.errno[error.code] || os.constants.errno.EIO);
          if (terminal.waiting) answerEnd(fd, terminal.waiting);
          terminal.waiting = 0;
        });
      }
    }
    if (typed.length > 0) {
      answerRead(message.capacity);
    } else if (ended !== 0) {
      answerEnd(fd, message.capacity);
    } else {
      terminal.waiting = message.capacity;
      terminal.resume();
    }
  });
  worker.on("error", function (error) {
    fs.writeSync(2, String((error && error.stack) || error) + "\n");
  });
  // Node restores the settings of its standard descriptors' terminals at its
  // exit, and aborts when that fails, as it does once the terminal has hung
  // up (node 20), even while the exit runs. Nothing here changes a
  // terminal's settings (its reads are in the terminal's own mode, and
  // libuv's non-blocking mode is on a file description of its own), so
  // there is nothing to restore: the terminals are closed first, whatever
  // ends the process, which node's exit takes for descriptors the program
  // closed.
  var terminals = [0, 1, 2].filter(function (fd) { return require("tty").isatty(fd); });
  process.on("exit", function () {
    terminals.forEach(function (fd) {
      try {
        fs.closeSync(fd);
      } catch (error) {
        // Already closed: nothing for node to restore either.
      }
    });
  });
  worker.on("exit", function (status) {
    process.exit(status);
  });
}
