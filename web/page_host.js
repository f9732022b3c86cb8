// The host side of the program in the page (web/page.html), placed before
// emscripten's own start-up code. The page starts one instance per run, on a
// worker of its own (web/page_worker.js); the run's end reaches the worker
// through Module.examdrawEnded, and what the host refused the run on the way
// through Module.examdrawHostFailure ("memory": the browser's memory for an
// in-memory file). The worker also hears of each write
// (Module.examdrawAfterWrite), of the result file's growth
// (Module.examdrawFileGrew) and is asked before each read or write whether a
// console event waits for the program (Module.examdrawBeforeHostCall).
//
// The page offers the file the run wrote for download under its name, which
// a browser saves as it is only without certain characters: the program
// refuses the others (web/host_library.js).
Module["examdrawSavesFilesInBrowser"] = true;

// A trap of the wasm code (a RuntimeError) is reported by the program itself,
// as a processor exception is on the other systems.
Module["quit"] = function (status, toThrow) {
  if (toThrow instanceof WebAssembly.RuntimeError ||
      (toThrow instanceof RangeError && /call stack/i.test(String(toThrow.message)))) {
    Module.examdrawTrapStack = String(toThrow && toThrow.stack);
    var message = String(toThrow && toThrow.message);
    // The trap's kind, for the engines whose stack text shows no offsets.
    Module.examdrawTrapMessage = message;
    var code = 0xC0000005;
    if (/call stack/i.test(message)) code = 0xC00000FD;
    else if (/divi(de|sion) by zero/i.test(message)) code = 0xC0000094;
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

// The in-memory files keep their bytes in chunks of a mebibyte. Emscripten's
// own keep one array per file that grows by copying itself (doubling, then
// by an eighth), which for the largest table (a 362 MB file) holds more
// than twice the file at the moment of a copy; the download would copy it
// once more. In chunks the file takes its own size (and less than a chunk
// more), and the download is made from the chunks themselves.
var kFileChunkBytes = 1 << 20;

// A chunk the run has written past is handed to the browser as a blob, which
// moves its bytes into the browser's own storage, and the page lets go of
// it: the page's process then holds the chunks being written, not the file.
// The program writes its file from start to end and goes back only over its
// last record (a failed one taken back, the first one's cut), so the last
// chunks stay open; touching a handed-over part of a file is an I/O error.
var kOpenChunks = 2;

function examdrawHandOver(node, writtenChunk) {
  // The page's progress bar moves a mebibyte at a time.
  if (Module.examdrawFileGrew && writtenChunk !== node.examdrawGrownTo) {
    node.examdrawGrownTo = writtenChunk;
    Module.examdrawFileGrew(node.usedBytes);
  }
  var sealed = node.examdrawSealed || (node.examdrawSealed = []);
  var chunks = node.examdrawChunks;
  while (sealed.length + kOpenChunks <= writtenChunk && chunks[sealed.length]) {
    sealed.push(new Blob([chunks[sealed.length]]));
    chunks[sealed.length - 1] = null;
  }
}

function examdrawTouchesSealed(node, position) {
  return node.examdrawSealed && position < node.examdrawSealed.length * kFileChunkBytes;
}

function examdrawChunksOf(node) {
  if (!node.examdrawChunks) {
    node.examdrawChunks = [];
    if (node.contents && node.usedBytes) {
      var old = node.contents;
      for (var at = 0; at < node.usedBytes; at += kFileChunkBytes) {
        var chunk = new Uint8Array(kFileChunkBytes);
        for (var i = 0; i < kFileChunkBytes && at + i < node.usedBytes; ++i) chunk[i] = old[at + i];
        node.examdrawChunks.push(chunk);
      }
    }
    node.contents = null;
  }
  return node.examdrawChunks;
}

function examdrawWriteChunks(stream, buffer, offset, length, position) {
  if (!length) return 0;
  var node = stream.node;
  var chunks = examdrawChunksOf(node);
  if (examdrawTouchesSealed(node, position)) throw new FS.ErrnoError(29);  // EIO
  node.timestamp = Date.now();
  for (var done = 0; done < length;) {
    var at = position + done;
    var index = Math.floor(at / kFileChunkBytes);
    var within = at - index * kFileChunkBytes;
    var count = Math.min(length - done, kFileChunkBytes - within);
    while (chunks.length <= index) chunks.push(null);
    if (!chunks[index]) {
      try {
        chunks[index] = new Uint8Array(kFileChunkBytes);
      } catch (refused) {
        // The browser refused the memory: the write fails as a full disk
        // fails it on the other systems (the run reports the refused
        // write), and the page is told why, to say so in its explanation.
        Module.examdrawHostFailure = "memory";
        throw new FS.ErrnoError(48);  // ENOMEM in emscripten's numbering
      }
    }
    chunks[index].set(buffer.subarray(offset + done, offset + done + count), within);
    done += count;
  }
  node.usedBytes = Math.max(node.usedBytes, position + length);
  examdrawHandOver(node, Math.floor((position + length) / kFileChunkBytes));
  return length;
}

function examdrawReadChunks(stream, buffer, offset, length, position) {
  var node = stream.node;
  if (position >= node.usedBytes) return 0;
  var chunks = examdrawChunksOf(node);
  if (examdrawTouchesSealed(node, position)) throw new FS.ErrnoError(29);  // EIO
  var size = Math.min(node.usedBytes - position, length);
  for (var done = 0; done < size;) {
    var at = position + done;
    var index = Math.floor(at / kFileChunkBytes);
    var within = at - index * kFileChunkBytes;
    var count = Math.min(size - done, kFileChunkBytes - within);
    if (chunks[index]) buffer.set(chunks[index].subarray(within, within + count), offset + done);
    else buffer.fill(0, offset + done, offset + done + count);
    done += count;
  }
  return size;
}

// A cut drops the chunks past the new end and clears the rest of the last
// one, so that a file grown again reads zeros there.
function examdrawResizeChunks(node, size) {
  var chunks = examdrawChunksOf(node);
  if (examdrawTouchesSealed(node, size)) throw new FS.ErrnoError(29);  // EIO
  if (size < node.usedBytes) {
    var kept = Math.ceil(size / kFileChunkBytes);
    chunks.length = Math.min(chunks.length, kept);
    var within = size - (kept - 1) * kFileChunkBytes;
    if (kept > 0 && chunks[kept - 1] && within < kFileChunkBytes) chunks[kept - 1].fill(0, within);
  }
  node.usedBytes = size;
}

// The parts of the file at `path`, in order: the blobs handed over, then
// views of the open chunks (nothing copied). Taken out of the file: the page
// builds the download from them and lets go of them.
Module["examdrawFileChunks"] = function (path) {
  var node = FS.lookupPath(path).node;
  var chunks = examdrawChunksOf(node);
  var parts = node.examdrawSealed || [];
  node.examdrawChunks = [];
  node.examdrawSealed = [];
  for (var at = parts.length * kFileChunkBytes, index = parts.length; at < node.usedBytes;
       at += kFileChunkBytes, ++index) {
    var count = Math.min(kFileChunkBytes, node.usedBytes - at);
    parts.push(chunks[index] ? chunks[index].subarray(0, count) : new Uint8Array(count));
  }
  return parts;
};

Module["preRun"] = [function () {
  MEMFS.stream_ops.write = examdrawWriteChunks;
  MEMFS.stream_ops.read = examdrawReadChunks;
  MEMFS.resizeFileStorage = examdrawResizeChunks;
  // The table of operations a new file takes was made when the root
  // folder was mounted, from the operations as they were then.
  if (MEMFS.ops_table) {
    MEMFS.ops_table.file.stream.write = examdrawWriteChunks;
    MEMFS.ops_table.file.stream.read = examdrawReadChunks;
  }
  // A console event waiting for the program is delivered at its next call
  // on the host, a read or a write, as under node; what the program writes
  // reaches the page as it goes.
  var write = FS.write;
  FS.write = function () {
    if (Module.examdrawBeforeHostCall) Module.examdrawBeforeHostCall();
    var written = write.apply(this, arguments);
    if (Module.examdrawAfterWrite) Module.examdrawAfterWrite();
    return written;
  };
  var read = FS.read;
  FS.read = function () {
    if (Module.examdrawBeforeHostCall) Module.examdrawBeforeHostCall();
    return read.apply(this, arguments);
  };
}];
