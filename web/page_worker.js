// The page's side of one run on its own worker (web/page.html starts a
// worker for each run and ends it after, so that the run's memory goes with
// it). Placed after emscripten's code, which has web/page_host.js before it,
// and after the line table (examdrawLineTable); cmake/web_page.cmake makes
// the three into the script the page starts the worker from.
//
// The page and the worker speak in messages, each an object with a `type`:
//
// page → worker
//   "prepare"   { module: the compiled WebAssembly.Module, imageName: the
//               page's file name (the traceback's image), timeOrigin: the
//               page's performance.timeOrigin }: sent when the worker is
//               made, ahead of its run; the program is instantiated and its
//               runtime started, up to its main
//   "run"       { input: Uint8Array (the typed answers, the program's
//               standard input), control: an Int32Array on a
//               SharedArrayBuffer or null, stopAtStart }: runs main.
//               The program's console events come from `control`: the page
//               stores 1 (control-C + 1) in control[0], and the event is
//               delivered at the program's next call on the host, as under
//               node. With `stopAtStart` the program gets control-C at its
//               first call on the host after it watches for console events.
// worker → page
//   "started"   {}: the run has begun
//   "output"    { bytes: Uint8Array }: console output (standard output and
//               error, in the order written), posted after each write; its
//               buffer is transferred
//   "progress"  { bytes }: the result file's size so far, posted when a
//               mebibyte of it has been written
//   "ended"     { status, interrupted (a console event ended the run),
//               hostFailure ("memory" or null), files: [{ name, blob }] (the
//               files in the program's folder; a blob is passed, not copied:
//               its parts are in the browser's storage) }
"use strict";

var examdrawPrepared = null;

self.onmessage = function (event) {
  var message = event.data || {};
  if (message.type === "prepare" && !examdrawPrepared) examdrawPrepared = examdrawPrepare(message);
  else if (message.type === "run" && examdrawPrepared) examdrawPrepared.then(function (run) { run(message); });
};

// Starts the program up to its main; resolves to the function that runs it.
function examdrawPrepare(preparing) {
  var input = new Uint8Array(0);
  var read = 0;
  var pending = [];
  var watching = false;
  var stopAtStart = false;
  var control = null;
  var interrupted = false;
  var finished = false;

  function collect(code) {
    if (code !== null) pending.push(code & 0xFF);
  }
  function postOutput() {
    if (pending.length === 0) return;
    var bytes = new Uint8Array(pending);
    pending = [];
    self.postMessage({ type: "output", bytes: bytes }, [bytes.buffer]);
  }
  // The console event waiting for the program, by its number, or -1.
  function takeEvent() {
    if (!watching) return -1;
    if (stopAtStart) {
      stopAtStart = false;
      return 0;
    }
    if (!control) return -1;
    var waiting = Atomics.load(control, 0);
    if (waiting <= 0 || Atomics.compareExchange(control, 0, waiting, -waiting) !== waiting) return -1;
    return waiting - 1;
  }
  function finish(status) {
    if (finished) return;
    finished = true;
    postOutput();
    var files = [];
    try {
      var fs = settings.FS;
      var folder = fs.cwd();
      fs.readdir(folder).forEach(function (name) {
        if (name === "." || name === "..") return;
        var path = folder.replace(/\/$/, "") + "/" + name;
        if (!fs.isFile(fs.stat(path).mode)) return;
        // Text, so that a phone opens the download in a text viewer; the
        // bytes are the program's.
        files.push({ name: name, blob: new Blob(settings.examdrawFileChunks(path), { type: "text/plain" }) });
      });
    } catch (ignored) {}
    self.postMessage({ type: "ended", status: status, interrupted: interrupted,
                       hostFailure: settings.examdrawHostFailure || null, files: files });
  }

  var settings = {
    noInitialRun: true,
    stdin: function () { return read < input.length ? input[read++] : null; },
    stdout: collect,
    stderr: collect,
    // The traceback's source files and lines (cmake/web_page.cmake), and the
    // image it names: the page, not the worker's script.
    examdrawLines: examdrawLineTable,
    examdrawImageName: preparing.imageName,
    // The elapsed time counts from the page's load, not from the worker's
    // start: the seed then varies from run to run.
    examdrawTimeShift: performance.timeOrigin - preparing.timeOrigin,
    examdrawWatchConsoleEvents: function () { watching = true; },
    examdrawBeforeHostCall: function () {
      var event = takeEvent();
      if (event < 0) return;
      interrupted = true;
      // Ends the run: the program's handler never returns.
      settings["_examdraw_host_console_event"](event);
    },
    examdrawAfterWrite: postOutput,
    examdrawFileGrew: function (bytes) { self.postMessage({ type: "progress", bytes: bytes }); },
    examdrawEnded: function (status) { setTimeout(function () { finish(status); }, 0); },
    instantiateWasm: function (imports, receive) {
      WebAssembly.instantiate(preparing.module, imports).then(function (made) { receive(made); });
      return {};
    }
  };
  return createExamdraw(settings).then(function () {
    return function (request) {
      self.onmessage = null;  // one run per worker
      input = request.input;
      control = request.control;
      stopAtStart = Boolean(request.stopAtStart);
      self.postMessage({ type: "started" });
      settings.callMain([]);
    };
  });
}
