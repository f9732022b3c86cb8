// What the platform layer (src/platform/wasm/) asks of its JavaScript host,
// for node and for the page alike. Linked with --js-library.
mergeInto(LibraryManager.library, {
  // poll() in place of emscripten's own, which fails on node's real
  // descriptors (they have no stream operations) and drops POLLNVAL, the
  // mark of a closed descriptor. What is open counts as ready. Asked to wait
  // for input (a descriptor set not to wait had nothing to read), it waits a
  // few milliseconds before it answers: the reader then tries again, without
  // spinning the processor.
  __syscall_poll__deps: ['$FS'],
  __syscall_poll: function (fds, nfds, timeout) {
    var kPollIn = 1, kPollOut = 4, kPollErr = 8, kPollHup = 16, kPollNval = 32;
    var ready = 0;
    var waitsForInput = false;
    for (var i = 0; i < nfds; i++) {
      var pollfd = fds + 8 * i;
      var fd = HEAP32[pollfd >> 2];
      var events = HEAP16[(pollfd + 4) >> 1];
      var mask = kPollNval;
      var stream = FS.getStream(fd);
      if (stream) {
        mask = kPollIn | kPollOut;
        if (stream.stream_ops && stream.stream_ops.poll) mask = stream.stream_ops.poll(stream);
        mask &= events | kPollErr | kPollHup;
        if (events & kPollIn) waitsForInput = true;
      }
      if (mask) ready++;
      HEAP16[(pollfd + 6) >> 1] = mask;
    }
    // Under node a console event ends the wait (web/node_host.js).
    if (waitsForInput && timeout !== 0 && Module.examdrawWaitForInput) {
      Module.examdrawWaitForInput(timeout > 0 ? Math.min(timeout, 20) : 20);
    }
    return ready;
  },

  // Milliseconds since the host's time origin: the process's start under
  // node, the page's load in a browser.
  examdraw_host_elapsed_milliseconds: function () {
    return performance.now() + (Module.examdrawTimeShift || 0);
  },

  // The calendar time, in milliseconds since 1970-01-01 00:00:00 UTC: a
  // double, exact far past 2038 and the year 10000. The C library of this
  // emscripten (3.1.6) has a 32-bit time_t, and its time() and localtime_r()
  // wrap at 2038-01-19 03:14:08 UTC, so the clock asks here instead.
  examdraw_host_calendar_milliseconds: function () {
    return Date.now();
  },

  // The host's local time, in its time zone, into fields[0..5]: year, month
  // (from 1), day, hour, minute, second, all read from one instant.
  examdraw_host_local_time: function (fields) {
    var now = new Date(Date.now());
    var values = [now.getFullYear(), now.getMonth() + 1, now.getDate(),
                  now.getHours(), now.getMinutes(), now.getSeconds()];
    for (var i = 0; i < values.length; ++i) HEAP32[(fields >> 2) + i] = values[i];
  },

  // Whether a browser saves the files the run writes: the page offers them
  // for download (web/page_host.js says so), and a name the browser would
  // save otherwise is refused (src/platform/wasm/name_refusal.cpp). Under
  // node the system writes them, as for the native program.
  examdraw_host_saves_files_in_browser: function () {
    return Module.examdrawSavesFilesInBrowser ? 1 : 0;
  },

  // The program watches for console events: from now on the host delivers
  // them to it (web/node_launcher.js) instead of leaving them their default.
  // In the page the one event is its Stop button's control-C
  // (web/page_worker.js).
  examdraw_host_watch_console_events: function () {
    if (Module.examdrawWatchConsoleEvents) Module.examdrawWatchConsoleEvents();
  },

  // Reads the wasm frames of a stack text (the trap's, kept by the host, or
  // else a fresh Error's) into code offsets, innermost first, at most
  // `capacity`; when `skipThrough` names a routine, the walk's own leading
  // frames (it, and those of the routines it calls that the optimiser kept
  // apart) are left out. Each frame's name is remembered by its
  // offset, for examdraw_host_code_name.
  //
  // Each engine writes a wasm frame its own way:
  //   V8              at NAME (URL:wasm-function[F]:0xOFFSET)
  //   SpiderMonkey    NAME@URL line L > WebAssembly.instantiate:wasm-function[F]:0xOFFSET
  //   JavaScriptCore  NAME@<?>:wasm-function[F]      (no offset)
  // Where the offset is missing it is found from the line table's sites:
  // the place in F that calls the next frame's function (for the innermost
  // frame, the host's reader of this very text, or the trap's instruction).
  // A place the sites leave open (-1: several on different lines) gives the
  // frame no line.
  examdraw_host_read_frames: function (fromTrap, skipThrough, offsets, capacity) {
    // V8 writes only the innermost ten frames unless told otherwise.
    var limit = Error.stackTraceLimit;
    Error.stackTraceLimit = capacity + 16;
    var text = fromTrap ? String(Module.examdrawTrapStack || "") : String(new Error().stack || "");
    Error.stackTraceLimit = limit;
    var skip = skipThrough ? UTF8ToString(skipThrough) : "";
    var names = Module.examdrawCodeNames || (Module.examdrawCodeNames = {});
    var unplaced = Module.examdrawUnplacedOffsets || (Module.examdrawUnplacedOffsets = {});
    var table = Module.examdrawLines || {};
    var message = String(Module.examdrawTrapMessage || "");
    // The innermost frame's callee: the trap's kind, or the host's reader.
    var callee = !fromTrap ? (table.readFrames >= 0 ? table.readFrames : null)
               : /unreachable/i.test(message) ? -2
               : /divi(de|sion) by zero/i.test(message) ? -3
               : /overflow/i.test(message) ? -4
               : /bounds/i.test(message) ? -5 : null;
    var count = 0;
    var skipping = skip.length > 0;
    var lines = text.split("\n");
    for (var i = 0; i < lines.length && count < capacity; ++i) {
      var at = /wasm-function\[(\d+)\](?::0x([0-9a-fA-F]+))?/.exec(lines[i]);
      if (!at) continue;
      var named = /^\s*at (.*) \(/.exec(lines[i]) || /^(?!\s*at )([^@]*)@/.exec(lines[i]);
      var name = named && named[1].indexOf("wasm-function[") < 0 ? named[1] : "";
      // The program's main, as emscripten renamed it beside its own wrapper.
      if (name === "__original_main" || name.indexOf("__original_main(") === 0) name = "main";
      var fn = Number(at[1]);
      var offset = at[2] ? parseInt(at[2], 16) : siteOf(table, fn, callee);
      callee = fn;
      // The walk's own frames lead (those the optimiser kept apart).
      if (skipping) {
        if (name.indexOf(skip) === 0 || /fill_frames/.test(name)) continue;
        skipping = false;
      }
      if (offset < 0) {
        // No place known: a mark that no offset of the module takes, which
        // names the routine and gives it no line.
        offset = 0x80000000 + fn;
        unplaced[offset] = true;
      }
      names[offset] = name;
      HEAPU32[(offsets >> 2) + count] = offset;
      ++count;
    }
    return count;

    // The one place in function `fn` of the kind `what` (see
    // web/line_table.py), or -1.
    function siteOf(table, fn, what) {
      var sites = table.sites || [];
      var indirect = -1;
      for (var s = 0; s < sites.length; s += 3) {
        if (sites[s] !== fn) continue;
        if (sites[s + 1] === what) return sites[s + 2];
        if (sites[s + 1] === -1 && what >= 0) indirect = sites[s + 2];
      }
      return indirect;
    }
  },

  // The name the walk saw at a code offset, into `out`; its length, 0 when
  // unknown.
  examdraw_host_code_name: function (offset, out, capacity) {
    var names = Module.examdrawCodeNames || {};
    var name = names[offset];
    if (!name) return 0;
    return stringToUTF8(name, out, capacity);
  },

  // The file the program was started from, as the traceback's image: the
  // script under node, the page in a browser (its worker is told the page's
  // name: its own location is a blob's).
  examdraw_host_image_name: function (out, capacity) {
    var name = "";
    if (ENVIRONMENT_IS_NODE) name = String(Module.examdrawScript || process.argv[1] || "");
    else if (Module.examdrawImageName) name = String(Module.examdrawImageName);
    else if (typeof location === "object") name = decodeURIComponent(String(location.pathname || ""));
    name = name.replace(/^.*[\\/]/, "") || "examdraw";
    return stringToUTF8(name, out, capacity);
  },

  // The source file and line of a code offset from the line table that the
  // build put into the node program and the page (web/line_table.py): the
  // line, and the file's path in `out`; 0 when the table has none there (code
  // not the program's own), -1 when there is no table.
  examdraw_host_code_line: function (offset, out, capacity) {
    var table = Module.examdrawLines;
    if (!table) return -1;
    if (Module.examdrawUnplacedOffsets && Module.examdrawUnplacedOffsets[offset]) return 0;
    if (!table.addresses) {
      var count = table.rows.length / 3;
      table.addresses = new Uint32Array(count);
      table.fileOf = new Int32Array(count);
      table.lineOf = new Uint32Array(count);
      for (var i = 0, address = 0; i < count; ++i) {
        address += table.rows[3 * i];
        table.addresses[i] = address;
        table.fileOf[i] = table.rows[3 * i + 1];
        table.lineOf[i] = table.rows[3 * i + 2];
      }
    }
    var wanted = offset - table.codeStart;
    var low = 0, high = table.addresses.length - 1, found = -1;
    while (low <= high) {
      var middle = (low + high) >> 1;
      if (table.addresses[middle] <= wanted) { found = middle; low = middle + 1; }
      else high = middle - 1;
    }
    if (found < 0 || table.fileOf[found] < 0) return 0;
    stringToUTF8(table.files[table.fileOf[found]], out, capacity);
    return table.lineOf[found];
  },
});
