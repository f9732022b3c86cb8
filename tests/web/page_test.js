// The end-to-end test of the page, build-wasm/examdraw.html, in three
// browser engines, each driven headless through tests/web/engines.js
// (Debian's chromium and firefox-esr through puppeteer-core, which drives
// browsers already installed and downloads none; WebKitGTK through
// WebKitWebDriver). Opened from file://, offline: it types the answers,
// clicks, checks the downloaded file's name and bytes, an error's
// explanation in both languages and its traceback's source lines, the group
// codes refused as file names, the seeds of quick runs, a browser that
// refuses the file's memory, the stamp of a clock past 2038 and in the year
// 10000, the traps of the trap probe's page (examdraw_trap_probe.html,
// beside the page), a long run on its worker (a page that never freezes,
// its progress, its Stop as control-C, from disk and cross-origin
// isolated), Copy and Share, and takes the screenshots of the guides. Every
// check is made in each engine (one an engine cannot make is skipped there,
// with its reason); then the error's text, traceback included, must be the
// same in all of them and have the rows of the node program (examdraw.js,
// beside the page).
//
//   node tests/web/page_test.js <page> [<folder for screenshots and timings>]
//
// EXAMDRAW_PAGE_ENGINES=chromium,firefox,webkit chooses engines (all three
// by default). A missing engine is skipped with its reason, or fails with
// CI=true. EXAMDRAW_PAGE_MEMORY=1 adds the memory of eight runs of N = 10^6
// in one page, EXAMDRAW_PAGE_LARGEST=1 the largest table in each engine and
// two runs of it for their memory (benchmarks, not CI checks: figures, in
// the timings; the memory in chromium alone). Exit status 0 when every
// check held; the failed checks are listed. The last line is the timings,
// as JSON: chromium's at the top, each engine's under "engines".
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const childProcess = require("child_process");
const { engineNames, missingReason, poll, startEngine } = require("./engines");
const { resultFileChecks } = require("./result_file");

const pagePath = path.resolve(process.argv[2] || "build-wasm/examdraw.html");
const outputFolder = process.argv[3] ? path.resolve(process.argv[3]) : null;

// Each check is named with the engine it was made in.
const failures = [];
let currentEngine = null;
function check(condition, what) {
  const named = (currentEngine ? "[" + currentEngine + "] " : "") + what;
  if (!condition) failures.push(named);
  console.log((condition ? "ok   " : "FAIL ") + named);
}

// The result file's checks (result_file.js), each made here.
function checkResultFile(name, bytes, group, n) {
  const { checks, text } = resultFileChecks(name, bytes, group, n);
  for (const [condition, what] of checks) check(condition, what);
  return text;
}

// The largest peak resident size among the browser's descendants (the
// page's renderer is one of them, under the zygote, with the run's worker
// as one of its threads), from /proc; with "VmRSS" the largest resident
// size now.
function peakRendererKib(browserPid, field = "VmHWM") {
  const parents = new Map();
  const peaks = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = fs.readFileSync("/proc/" + entry + "/status", "utf8");
      const parent = /^PPid:\s+(\d+)/m.exec(status);
      const hwm = new RegExp("^" + field + ":\\s+(\\d+)", "m").exec(status);
      if (parent) parents.set(Number(entry), Number(parent[1]));
      if (hwm) peaks.set(Number(entry), Number(hwm[1]));
    } catch (gone) {}
  }
  let peak = 0;
  for (const [pid, kib] of peaks) {
    let ancestor = parents.get(pid);
    for (let depth = 0; ancestor && ancestor !== browserPid && depth < 10; ++depth) ancestor = parents.get(ancestor);
    if (ancestor === browserPid) peak = Math.max(peak, kib);
  }
  return peak;
}

// The rows of the traceback after the diagnostic in `text`, as fields.
function tracebackRows(text) {
  const header = "Image              PC        Routine            Line        Source             ";
  const lines = text.split(/\r?\n/);
  const at = lines.indexOf(header);
  if (at < 0) return [];
  return lines.slice(at + 1).filter((line) => line.length > 0).map((line) => {
    const row = /^(.{17})  ([0-9A-F]{8})  (.{17})  (.{10})  (.*)$/.exec(line);
    return row ? { image: row[1].trim(), routine: row[3].trim(), line: row[4].trim(), source: row[5] } : { malformed: line };
  });
}

// The browser refuses a file's memory after `granted` chunks: the page
// keeps an in-memory file in chunks of a mebibyte, each a Uint8Array of
// its own, and a browser out of memory throws a RangeError at the next.
// The file is written on the run's worker: the worker the page starts gets
// the refusal before its own script.
function refuseChunksAfter(granted) {
  function refuse(granted) {
    const kChunkBytes = 1 << 20;
    const Original = Uint8Array;
    let made = 0;
    self.Uint8Array = new Proxy(Original, {
      construct(target, args, newTarget) {
        if (args.length === 1 && args[0] === kChunkBytes && ++made > granted) {
          throw new RangeError("Array buffer allocation failed");
        }
        return Reflect.construct(target, args, newTarget);
      },
    });
  }
  const OriginalWorker = window.Worker;
  window.Worker = function (url, options) {
    const script = document.getElementById("examdraw-worker").textContent;
    const prelude = "(" + refuse.toString() + ")(" + granted + ");\n";
    return new OriginalWorker(URL.createObjectURL(new Blob([prelude, script], { type: "text/javascript" })), options);
  };
}

// The page's clock stands at `at` (milliseconds since 1970-01-01 UTC), in
// the page and in any worker the page starts; the stamp the program should
// write for it, in the page's own time zone, is left in
// window.examdrawStoodStamp.
function standClockAt(at) {
  function stand(at) {
    const RealDate = Date;
    self.Date = class extends RealDate {
      constructor(...fields) {
        if (fields.length === 0) super(at);
        else super(...fields);
      }
      static now() {
        return at;
      }
    };
  }
  const moment = new Date(at);
  const two = (value) => String(value).padStart(2, "0");
  window.examdrawStoodStamp =
    (moment.getFullYear() + "-" + two(moment.getMonth() + 1) + "-" + two(moment.getDate())).slice(0, 10) +
    "   " + two(moment.getHours()) + ":" + two(moment.getMinutes()) + ":" + two(moment.getSeconds());
  stand(at);
  // A worker the page starts runs the page's worker script (the one its
  // blob is made of) after the same stand. The blob itself cannot be read
  // here: the page's rules allow no connection to a blob: URL, and a blob of
  // a file:// page is an opaque origin's.
  const RealWorker = window.Worker;
  window.Worker = class extends RealWorker {
    constructor(url, options) {
      const text = document.getElementById("examdraw-worker").textContent;
      const script = "(" + stand + ")(" + at + ");\n" + text;
      super(URL.createObjectURL(new Blob([script], { type: "text/javascript" })), options);
    }
  };
}

// The main thread's tasks longer than 200 ms, gathered into
// window.longTasks from now on (Chromium's long-task timing).
function watchLongTasks() {
  window.longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.duration > 200) window.longTasks.push(Math.round(entry.duration));
    }
  }).observe({ entryTypes: ["longtask"] });
}

// The values the progress bar takes, gathered into window.progressValues.
function watchProgress() {
  window.progressValues = [];
  const bar = document.getElementById("progress");
  new MutationObserver(() => {
    if (bar.hasAttribute("value")) window.progressValues.push(bar.value);
  }).observe(bar, { attributes: true, attributeFilter: ["value"] });
}

// The page served from 127.0.0.1 as a cross-origin isolated document, where
// Stop reaches the running program through a shared flag: a server of the
// test's own, for this page alone; `close` ends it.
function isolatedServer(file) {
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      response.writeHead(request.url === "/examdraw.html" ? 200 : 404, {
        "Content-Type": "text/html; charset=utf-8",
        "Cross-Origin-Opener-Policy": "same-origin",
        "Cross-Origin-Embedder-Policy": "require-corp",
      });
      response.end(request.url === "/examdraw.html" ? fs.readFileSync(file) : "");
    });
    server.listen(0, "127.0.0.1", () => resolve({ url: "http://127.0.0.1:" + server.address().port + "/examdraw.html",
                                                   close: () => new Promise((done) => server.close(done)) }));
  });
}

const runsEnded = (engine) => engine.evaluate(() => Number(document.body.getAttribute("data-runs")) || 0);

// The end of run `count` of the page, awaited for `limitMs` at most; the
// page's word on it.
async function waitForRun(engine, count, limitMs = 60000) {
  await poll("the end of run " + count, () => engine.evaluate((c) => Number(document.body.getAttribute("data-runs")) >= c, count), limitMs);
  return engine.evaluate(() => window.examdrawLastRun);
}

// The answers typed as a teacher types them (Enter in the group's field
// moves on to the count), then the count's Enter, which starts the run;
// the number of runs ended before it.
async function typeAnswers(engine, group, count) {
  const runs = await runsEnded(engine);
  await engine.fill("#group", group);
  await engine.press("Enter");  // moves on to the count
  const moved = await engine.evaluate(() => document.activeElement.id) === "count";
  if (!moved || !typeAnswers.movedOn) check(moved, "Enter in the group's field moves on to the count");
  typeAnswers.movedOn = moved;
  await engine.fill("#count", String(count));
  await engine.press("Enter");  // runs
  return runs;
}

// One run of the program, its answers typed, its end awaited.
async function run(engine, group, count, limitMs) {
  const runs = await typeAnswers(engine, group, count);
  return waitForRun(engine, runs + 1, limitMs);
}

// A run with the fields set as they are, whatever a keyboard could type.
async function runWithValues(engine, group, count) {
  const runs = await runsEnded(engine);
  await engine.evaluate((g, c) => {
    document.getElementById("group").value = g;
    document.getElementById("count").value = c;
    document.getElementById("draw").click();
  }, group, String(count));
  return waitForRun(engine, runs + 1);
}

// The page at `url`, ready for a run. `prepare(...preparing)`, when given,
// runs in the page first. Where the engine runs it only after the page's
// load, the page has already started its next run's worker: a first run
// uses that worker up, so that the runs the test makes have workers
// started after the preparation.
async function openUrl(engine, url, prepare, ...preparing) {
  await engine.open(url, { prepare, args: preparing });
  await engine.waitFor("the page's wasm, compiled", () => document.body.getAttribute("data-ready") === "true");
  if (prepare && /after the page's load/.test(engine.ways.prepare)) {
    const warmUp = await run(engine, "W", 3);
    check(warmUp.status === 0, "a run before the prepared ones ends with status 0: " + warmUp.status);
  }
}

const openPage = (engine, file, prepare, ...preparing) => openUrl(engine, "file://" + file, prepare, ...preparing);

const consoleText = (engine) => engine.evaluate(() => document.getElementById("console").textContent);
const textOf = (engine, selector) => engine.evaluate((s) => document.querySelector(s).textContent, selector);
const isHidden = (engine, selector) => engine.evaluate((s) => document.querySelector(s).hidden, selector);

// Says why a check is not made in this engine.
function skipNote(engine, what, why) {
  console.log("note [" + engine.name + "] not checked here: " + what + " (" + why + ")");
}

// What the console shows after control-C while the file is written.
const kStoppedConsole = " Grupa:  Numar de studenti in grupa: forrtl: error (200): program aborting due to control-C event\r\n";

// A run of N = 10^6 stopped once its progress bar has moved: it ends as
// control-C ends the console program, offers no download and says that its
// table is incomplete.
async function checkStop(engine, how) {
  const runs = await typeAnswers(engine, "S", 1000000);
  await engine.waitFor("the progress bar of N=10^6", () => !document.getElementById("progress-section").hidden &&
                                                            document.getElementById("progress").value > 0);
  await engine.click("#stop");
  const stopped = await waitForRun(engine, runs + 1);
  check(stopped.stopped === true && stopped.status === 0, how + ": Stop ends the run with control-C's status 0: " + JSON.stringify(stopped));
  const text = await consoleText(engine);
  check(text === kStoppedConsole, how + ": the console shows control-C's line after the prompts: " + JSON.stringify(text));
  const state = await engine.evaluate(() => ({
    result: document.getElementById("result").hidden,
    link: document.getElementById("download").hasAttribute("download"),
    file: shownFile !== null,
    said: document.getElementById("stopped").hidden ? "" : document.getElementById("stopped").textContent,
    failure: document.getElementById("failure").hidden,
    progress: document.getElementById("progress-section").hidden,
  }));
  check(state.result && !state.link && !state.file, how + ": no download after Stop: " + JSON.stringify(state));
  check(/incomplet/.test(state.said) && state.failure && state.progress, how + ": the page says that the table is incomplete: " + JSON.stringify(state));
}

// Every check of the page, in one engine. What the engine makes another way
// than the others is printed with it. The traceback of the error case is
// returned, to be compared between the engines.
async function pageChecks(engine, timings) {
  for (const [what, how] of Object.entries(engine.ways)) console.log("note " + what + ": " + how);
  let loadStart = Date.now();
  await engine.setViewport(1024, 900);
  await openPage(engine, pagePath);
  timings.load_ms = Date.now() - loadStart;

  // A browser may give the focus at its next frame after the load.
  const focused = await engine.waitFor("the focus", () => document.activeElement && document.activeElement.id !== "" && document.activeElement.id).catch(() => "none");
  check(focused === "group", "the group's field has the focus at load: " + focused);
  check(await textOf(engine, "#group-prompt") === " Grupa: ", "the group's prompt as the dialogue writes it");
  check(await textOf(engine, "#count-prompt") === " Numar de studenti in grupa: ", "the count's prompt as the dialogue writes it");
  check(/nimic/i.test(await textOf(engine, ".note")), "Romanian first, with the note that nothing leaves the computer");

  // N=30: the table, the console text, the download.
  const first = await run(engine, "A", 30);
  timings.click_to_result_30_ms = first.milliseconds;
  timings.worker_start_ms = first.workerStartMilliseconds;
  check(first.status === 0, "N=30 ends with status 0");
  const written = await consoleText(engine);
  check(/^ Grupa:  Numar de studenti in grupa: \r?\n\d{4}-\d\d-\d\d   \d\d:\d\d:\d\d\r?\n$/.test(written), "console text as the program writes it: " + JSON.stringify(written));
  const expectedName = "Numere de ordine - Grupa A     .rez";
  const downloaded = await engine.download("#download");
  check(downloaded.name === expectedName, "the download arrives as " + JSON.stringify(expectedName) + ": " + JSON.stringify(downloaded.name) + " (" + downloaded.how + ")");
  const text = checkResultFile(expectedName, downloaded.bytes, "A", 30);
  check(text === await textOf(engine, "#table"), "the table on the page is the file's text");
  // The download is offered as text, its bytes the file's.
  const offered = await engine.evaluate(() => ({ type: shownFile.blob.type, url: document.getElementById("download").href }));
  check(offered.type === "text/plain", "the download is offered as text/plain: " + JSON.stringify(offered.type));
  check((await engine.blobBytes(offered.url)).equals(downloaded.bytes), "the offered file's bytes are the downloaded file's");

  // Copy puts the table's text on the clipboard: by the clipboard's own
  // call, and, where that is refused, by the browser's copy command. Where
  // the clipboard cannot be read back, what the page hands it is caught.
  const readsClipboard = engine.ways.clipboard.startsWith("the browser's clipboard");
  for (const refused of [false, true]) {
    const how = refused ? "with the clipboard's call refused" : "by the clipboard's call";
    const ready = await engine.evaluate(async (refused, readsClipboard) => {
      if (!navigator.clipboard || typeof navigator.clipboard.writeText !== "function") return "the browser has no clipboard call";
      if (!window.clipboardWriteText) window.clipboardWriteText = navigator.clipboard.writeText;
      if (!window.execCommandOfPage) window.execCommandOfPage = document.execCommand;
      window.handedToClipboard = null;
      if (readsClipboard) {
        await window.clipboardWriteText.call(navigator.clipboard, "before the copy");
        navigator.clipboard.writeText = refused ? () => Promise.reject(new Error("refused")) : window.clipboardWriteText;
      } else {
        navigator.clipboard.writeText = refused ? () => Promise.reject(new Error("refused"))
          : (text) => { window.handedToClipboard = text; return Promise.resolve(); };
        // The copy command, as the browser makes it: a copy event whose
        // data the page sets.
        document.execCommand = function (command) {
          if (command !== "copy") return window.execCommandOfPage.apply(document, arguments);
          const event = new Event("copy", { cancelable: true });
          Object.defineProperty(event, "clipboardData", { value: { setData: (type, text) => {
            if (type === "text/plain") window.handedToClipboard = text;
          } } });
          document.dispatchEvent(event);
          return true;
        };
      }
      document.getElementById("copied").hidden = true;
      return "";
    }, refused, readsClipboard);
    if (ready) {
      skipNote(engine, "Copy " + how, ready);
      continue;
    }
    await engine.click("#copy");
    await engine.waitFor("Copy's word", () => !document.getElementById("copied").hidden);
    const copied = readsClipboard ? await engine.evaluate(() => navigator.clipboard.readText())
      : await engine.evaluate(() => window.handedToClipboard);
    const table = await textOf(engine, "#table");
    check(typeof copied === "string" && copied.length === 88 + 29 * 30 && copied === table,
          "Copy " + how + " puts the table's text on the clipboard (" + engine.ways.clipboard.replace(/ \(.*/, "") + "): " +
          (copied === null ? "nothing" : copied.length + " characters"));
    check(await textOf(engine, "#copied") === "Tabelul a fost copiat.", "Copy " + how + " says it copied");
  }
  await engine.evaluate(() => {
    if (window.clipboardWriteText) navigator.clipboard.writeText = window.clipboardWriteText;
    if (window.execCommandOfPage) document.execCommand = window.execCommandOfPage;
  });
  // Share only where the browser can share a file (not a desktop Linux).
  const canShare = await engine.evaluate(() => typeof navigator.share === "function" && typeof navigator.canShare === "function" &&
    navigator.canShare({ files: [new File(["x"], "x.rez", { type: "text/plain" })] }));
  check(await isHidden(engine, "#share") === !canShare, "Share is offered exactly where files can be shared (" + canShare + ")");

  // A phone's width: nothing wider than the screen.
  for (const width of [400, 390]) {
    await engine.setViewport(width, 900);
    const overflow = await engine.evaluate(() => document.documentElement.scrollWidth);
    check(overflow <= width, "fits a " + width + "-pixel width (scroll width " + overflow + ")");
    if (outputFolder) await engine.screenshot(path.join(outputFolder, engine.name + "-" + width + ".png"), { fullPage: true });
  }
  if (outputFolder && engine.name === "chromium") {
    await engine.setViewport(400, 900);
    await engine.screenshot(path.join(outputFolder, "page-400.png"), { fullPage: true });
    // The guides' picture (docs/pictures/browser-page.png): a phone's screen.
    await engine.setViewport(400, 800);
    await engine.screenshot(path.join(outputFolder, "browser-page.png"));
  }
  await engine.setViewport(1024, 900);
  if (outputFolder) {
    await engine.screenshot(path.join(outputFolder, engine.name + "-desktop.png"), { fullPage: true });
    if (engine.name === "chromium") await engine.screenshot(path.join(outputFolder, "page-desktop.png"), { fullPage: true });
  }

  // Printing shows the table alone.
  const printedBy = await engine.printMedia(true);
  const printed = await engine.evaluate(() => [...new Set([...document.querySelectorAll("body *")]
    .filter((e) => e.offsetParent !== null && e.children.length === 0).map((e) => (e.closest("[id]") || e).id || e.tagName))]);
  check(printed.length === 1 && printed[0] === "table", "print shows the table alone (" + printedBy + "): " + printed.join(", "));
  await engine.printMedia(false);

  // An error: its status and explanation, in Romanian and in English.
  const failed = await run(engine, "B", "abc");
  check(failed.status === 59, "letters for the count end with status 59: " + failed.status);
  const romanian = await textOf(engine, "#explanation");
  check(romanian.startsWith("Eroarea 59"), "the Romanian explanation of 59: " + JSON.stringify(romanian.slice(0, 40)));
  check(!/[^\n]\n[^\n]/.test(romanian) && /„Trageți la sorți”/.test(romanian) && !/list-directed/.test(romanian),
        "the page's words for 59, reflowed, naming the button: " + JSON.stringify(romanian));
  check(await engine.evaluate(() => document.getElementById("result").hidden), "no download after a failure");
  await engine.click("#lang-en");
  const english = await textOf(engine, "#explanation");
  check(english.startsWith("Error 59"), "the English explanation of 59: " + JSON.stringify(english.slice(0, 40)));
  const failedConsole = await consoleText(engine);
  check(/forrtl: severe \(59\)/.test(failedConsole), "the diagnostic as the program writes it");
  // The traceback names the program's routines and, from the line table
  // inside the page, their source files and lines.
  const rows = tracebackRows(failedConsole);
  const placed = rows.filter((row) => /^[1-9]\d*$/.test(row.line) && /^[\w.]+\.(cpp|h)$/.test(row.source));
  check(rows.length >= 2 && rows.every((row) => !row.malformed), "the traceback's rows: " + JSON.stringify(rows));
  check(placed.length >= 2, "traceback rows name their source file and line: " + placed.length + " of " + rows.length);
  check(rows.every((row) => (row.line === "Unknown") === (row.source === "Unknown")), "a row has a line exactly when it has a source");
  check(rows.length > 0 && rows.every((row) => row.image === "examdraw.html"), "the traceback's image is the page, not its worker: " + JSON.stringify(rows.map((row) => row.image)));
  await engine.click("#lang-ro");

  // Names a browser would save otherwise are refused with 43, so that the
  // name shown is the name saved; the explanation shows its signs as they
  // are.
  const refusedNames = [
    "a:b", "a*b", "a?b", "'a\"b'", "<ab>", "a|b",
    "'a\\b'", "'a/b'", "'a\tb'", "'a\u0001b'", "ab\u200F",
    "\u202Eab", "\u2066ab", "\u061Cab", "a\u200Bb", "a\uFEFF", "a\uFDD0",
  ];
  const kept = await runWithValues(engine, "Ș&ț", 3);
  check(kept.status === 0 && await textOf(engine, "#result-name") === "Numere de ordine - Grupa Ș&ț .rez",
        "a group code of letters and signs a browser keeps is drawn, under the name shown: " + kept.status);
  for (const group of refusedNames) {
    const named = await runWithValues(engine, group, 3);
    const what = "group code " + JSON.stringify(group);
    check(named.status === 43, what + " ends with status 43: " + named.status);
    const shown = await consoleText(engine);
    check(/forrtl: severe \(43\): file name specification error, unit 1, file \/Numere de ordine - Grupa /.test(shown),
          what + ": the diagnostic of a refused name: " + JSON.stringify(shown.slice(0, 160)));
    check(await isHidden(engine, "#result"), what + ": no download");
    const words = await textOf(engine, "#explanation");
    check(words.startsWith("Eroarea 43.") && words.includes("(: * ? \" < > | \\ /)") && words.includes("„Trageți la sorți”"),
          what + ": the page's Romanian words for 43: " + JSON.stringify(words.slice(0, 160)));
  }
  await engine.click("#lang-en");
  const english43 = await textOf(engine, "#explanation");
  check(english43.startsWith("Error 43.") && english43.includes("(: * ? \" < > | \\ /)") && english43.includes("\"Draw\""),
        "the page's English words for 43: " + JSON.stringify(english43.slice(0, 160)));
  await engine.click("#lang-ro");

  // Quick runs: each its own table, the seed counted from the page's load.
  const tables = new Set();
  for (let i = 0; i < 20; ++i) {
    await run(engine, "Q", 30);
    tables.add((await textOf(engine, "#table")).replace(/ \d{4}-\d\d-\d\d   \d\d:\d\d:\d\d\r\n$/, ""));
  }
  check(tables.size === 20, "20 quick runs give 20 distinct tables: " + tables.size);

  const large = await run(engine, "L", 100000);
  timings.click_to_result_100000_ms = large.milliseconds;
  check(large.status === 0, "N=100000 ends with status 0");

  // N = 10^6 on the run's worker: the page never freezes, the progress bar
  // moves, the table arrives whole in its download. Chromium times the
  // page's long tasks; a busy machine can stretch one past 200 ms, so a
  // draw that showed one is drawn once more, and only a second long task
  // fails the check.
  const timesTasks = engine.name === "chromium";
  if (timesTasks) await engine.evaluate(watchLongTasks);
  else skipNote(engine, "no task of the page over 200 ms during N=10^6", "long-task timing is Chromium's alone");
  let million = null;
  let longTasks = [];
  for (let attempt = 1; attempt <= (timesTasks ? 2 : 1); ++attempt) {
    await engine.evaluate(() => { window.longTasks = []; });
    await engine.evaluate(watchProgress);
    million = await run(engine, "M", 1000000, 5 * 60000);
    longTasks = await engine.evaluate(() => window.longTasks);
    if (longTasks.length === 0) break;
    if (attempt === 1) console.log("note [" + engine.name + "] the first N=10^6 draw saw tasks over 200 ms: " + JSON.stringify(longTasks) + " in " + million.milliseconds + " ms; drawn once more");
  }
  timings.click_to_result_1000000_ms = million.milliseconds;
  check(million.status === 0, "N=10^6 ends with status 0: " + million.status);
  if (timesTasks) check(longTasks.length === 0, "no task of the page over 200 ms during N=10^6: " + JSON.stringify(longTasks));
  const values = await engine.evaluate(() => window.progressValues);
  const rising = values.every((v, i) => i === 0 || v >= values[i - 1]);
  check(rising && new Set(values).size >= 3, "the progress bar's value rises: " + JSON.stringify(values));
  check(await engine.evaluate(() => shownFile.blob.size) === 88 + 29 * 1000000, "the N=10^6 file is 88+29N bytes");
  check(!await isHidden(engine, "#table-cut") && await isHidden(engine, "#copy"),
        "a table shown in part says so, and Copy leaves it to the download");

  // A new run clears the previous result from the screen at once.
  const runsBefore = await runsEnded(engine);
  const cleared = await engine.evaluate(() => {
    document.getElementById("group").value = "C";
    document.getElementById("count").value = "30";
    document.getElementById("answers").requestSubmit();
    return { result: document.getElementById("result").hidden, table: document.getElementById("table").textContent,
             console: document.getElementById("console-section").hidden, file: shownFile };
  });
  check(cleared.result && cleared.table === "" && cleared.console && cleared.file === null,
        "a new run clears the previous result at once: " + JSON.stringify(cleared).slice(0, 120));
  await waitForRun(engine, runsBefore + 1);

  // Stop from disk: the worker cannot be reached while it runs.
  if (timesTasks) await engine.evaluate(() => { window.longTasks = []; });
  await checkStop(engine, "from disk");
  if (timesTasks) {
    const stopTasks = await engine.evaluate(() => window.longTasks);
    check(stopTasks.length === 0, "no task of the page over 200 ms while stopping: " + JSON.stringify(stopTasks));
  }

  // The largest count, on request (EXAMDRAW_PAGE_LARGEST=1; a benchmark,
  // not a CI check): its whole download, and the peak memory of the page's
  // process against the file's size.
  if (process.env.EXAMDRAW_PAGE_LARGEST === "1") {
    const largest = 12485370;
    // The largest table takes minutes on a busy machine.
    const result = await run(engine, "Z", largest, 30 * 60000);
    timings.click_to_result_largest_ms = result.milliseconds;
    check(result.status === 0, "N=" + largest + " ends with status 0: " + result.status);
    // Through WebDriver a blob's bytes would cross as text: its size then.
    const size = engine.name === "chromium" ? (await engine.download("#download")).bytes.length
      : await engine.blobSize(await engine.evaluate(() => document.getElementById("download").href));
    check(size === 88 + 29 * largest, "the largest download is 88+29N bytes: " + size);
    timings.largest_file_bytes = 88 + 29 * largest;
    if (engine.browserPid) timings.largest_peak_renderer_kib = peakRendererKib(engine.browserPid);
    else console.log("note the peak memory of the page's process: read from chromium's processes only");
  }
  const requested = await engine.requests();
  const pageErrors = await engine.takeErrors();

  // Stop in a cross-origin isolated page: through the shared flag.
  if (engine.name === "webkit") {
    skipNote(engine, "Stop in a cross-origin isolated page",
             "the page is shown in a frame of a file: page, and a frame is isolated only in an isolated page");
  } else {
    const server = await isolatedServer(pagePath);
    try {
      await openUrl(engine, server.url);
      check(await engine.evaluate(() => self.crossOriginIsolated && typeof SharedArrayBuffer === "function"),
            "the page from 127.0.0.1 with COOP and COEP is cross-origin isolated");
      await checkStop(engine, "isolated");
      const after = await run(engine, "I", 30);
      check(after.status === 0 && (await textOf(engine, "#table")).length === 88 + 29 * 30,
            "isolated: a run after Stop draws its table");
      const isolatedErrors = await engine.takeErrors();
      check(isolatedErrors.length === 0, "no script error in the isolated page: " + isolatedErrors.join("; "));
    } finally {
      await server.close();
    }
  }

  // Where the browser shares files, Share hands over the file itself.
  await openPage(engine, pagePath, () => {
    navigator.canShare = (data) => Boolean(data && data.files && data.files.length === 1);
    navigator.share = (data) => { window.shared = data; return Promise.resolve(); };
  });
  await run(engine, "SH", 30);
  check(!await isHidden(engine, "#share"), "Share is offered where files can be shared");
  await engine.click("#share");
  await engine.waitFor("the shared file", () => window.shared !== undefined);
  const shared = await engine.evaluate(async () => ({ name: window.shared.files[0].name, type: window.shared.files[0].type,
    text: await window.shared.files[0].text(), table: document.getElementById("table").textContent }));
  check(shared.name === "Numere de ordine - Grupa SH    .rez" && shared.type === "text/plain" && shared.text === shared.table,
        "Share sends the file as text/plain, its bytes the table's: " + JSON.stringify([shared.name, shared.type, shared.text.length]));
  const sharingErrors = await engine.takeErrors();
  check(sharingErrors.length === 0, "no script error while sharing: " + sharingErrors.join("; "));

  // The browser refuses the memory of the result file's second chunk: the
  // write fails (38, after the system's text for the failure), and the
  // explanation says that the browser refused memory.
  await openPage(engine, pagePath, refuseChunksAfter, 1);
  const refused = await run(engine, "M", 100000);
  check(refused.status === 38, "a refused chunk ends with status 38: " + refused.status);
  check(refused.hostFailure === "memory", "the page is told that the memory was refused: " + refused.hostFailure);
  const refusedConsole = await consoleText(engine);
  check(/^ Grupa:  Numar de studenti in grupa: forrtl: [^\r\n]+\r\nforrtl: severe \(38\): error during write, unit 1, file \/Numere de ordine - Grupa M     \.rez\r\nImage /.test(refusedConsole),
        "the system's line, then the diagnostic of the refused write: " + JSON.stringify(refusedConsole.slice(0, 200)));
  check(tracebackRows(refusedConsole).some((row) => row.source === "streams.cpp"), "the traceback reaches the stream's write");
  const refusedRomanian = await textOf(engine, "#explanation");
  check(refusedRomanian.startsWith("Eroarea 38") && /Browserul a refuzat memoria/.test(refusedRomanian),
        "the Romanian explanation says the browser refused memory: " + JSON.stringify(refusedRomanian.slice(0, 90)));
  await engine.click("#lang-en");
  const refusedEnglish = await textOf(engine, "#explanation");
  check(refusedEnglish.startsWith("Error 38") && /browser refused the memory/.test(refusedEnglish),
        "the English explanation says the browser refused memory: " + JSON.stringify(refusedEnglish.slice(0, 90)));
  check(await engine.evaluate(() => document.getElementById("result").hidden), "no download after a refused chunk");
  const refusedErrors = await engine.takeErrors();
  check(refusedErrors.length === 0, "no script error while the memory is refused: " + refusedErrors.join("; "));

  // The page's clock past 2038 and in a five-digit year: the stamp is the
  // clock's, in the page's own time, not the one a 32-bit calendar time
  // wraps to (1901, 1904...).
  for (const at of [Date.UTC(2040, 2, 5, 9, 7, 4), Date.UTC(10000, 2, 5, 9, 7, 4)]) {
    await openPage(engine, pagePath, standClockAt, at);
    const result = await run(engine, "T", 3);
    const stamp = await engine.evaluate(() => window.examdrawStoodStamp);
    const table = await textOf(engine, "#table");
    const shown = await consoleText(engine);
    check(result.status === 0 && table.endsWith("\r\n " + stamp + "\r\n") && shown.endsWith("\r\n" + stamp + "\r\n"),
          "a clock at " + new Date(at).toISOString() + " stamps " + JSON.stringify(stamp) + ": " +
          JSON.stringify(table.slice(-24)));
    const shiftedErrors = await engine.takeErrors();
    check(shiftedErrors.length === 0, "no script error with the clock moved: " + shiftedErrors.join("; "));
  }

  // Traps of the wasm code, from the trap probe's page: each a processor
  // exception's diagnostic and traceback, and the page's word on faults.
  const probePath = path.join(path.dirname(pagePath), "examdraw_trap_probe.html");
  check(fs.existsSync(probePath), "the trap probe's page beside the page: " + probePath);
  const trapTexts = {};
  if (fs.existsSync(probePath)) {
    await openPage(engine, probePath);
    const traps = [
      ["out-of-bounds", 157, "forrtl: severe (157): Program Exception - access violation"],
      ["divide-by-zero", 164, "forrtl: severe (164): Program Exception - integer divide by zero"],
      ["unreachable", 168, "forrtl: severe (168): Program Exception - illegal instruction"],
    ];
    for (const [fault, status, line] of traps) {
      const trapped = await run(engine, fault, 1);
      check(trapped.status === status, fault + " ends with status " + status + ": " + trapped.status);
      const text = await consoleText(engine);
      trapTexts[fault] = text;
      check(text.startsWith(line + "\r\nImage "), fault + ": the diagnostic, then the traceback: " + JSON.stringify(text.slice(0, 90)));
      const trapRows = tracebackRows(text);
      check(trapRows.length >= 1 && /^[1-9]\d*$/.test(trapRows[0].line) && trapRows[0].source === "trap_probe.cpp",
            fault + ": the first row is in the probe's source, with its line: " + JSON.stringify(trapRows[0]));
      const faultWords = await textOf(engine, "#explanation");
      check(faultWords.startsWith("Programul s-a oprit din cauza unei defecțiuni") && faultWords.includes("https://examdraw.example/issues"),
            fault + ": the explanation of a fault in the program, and where to report it");
    }
    const probeErrors = await engine.takeErrors();
    check(probeErrors.length === 0, "no script error from the traps: " + probeErrors.join("; "));
  }

  const foreign = requested.urls.filter((url) => !/^(file|data|blob):/.test(url));
  check(foreign.length === 0, "no network request (" + requested.how + "): " + foreign.join(", "));
  check(pageErrors.length === 0, "no script error: " + pageErrors.join("; "));
  return { failedConsole, trapTexts };
}

// The memory of the page's process over `times` runs of N = `count` in one
// page of a fresh chromium (its processes are read from /proc): the peak
// after the first run and after the last (VmHWM), and the resident size at
// the end (VmRSS), in KiB; the first run's download is checked whole when
// `checkDownload`.
async function measureRuns(count, times, checkDownload) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-downloads-"));
  const engine = await startEngine("chromium", { downloads });
  try {
    await openPage(engine, pagePath);
    await engine.evaluate(watchLongTasks);
    const figures = { count: count, runs: times, file_bytes: 88 + 29 * count, seconds: [] };
    for (let i = 0; i < times; ++i) {
      // The largest table takes minutes on a busy machine.
      const result = await run(engine, "Z", count, 30 * 60000);
      check(result.status === 0, "N=" + count + " run " + (i + 1) + " of " + times + " ends with status 0: " + result.status);
      figures.seconds.push(Math.round(result.milliseconds) / 1000);
      if (i === 0) figures.first_peak_kib = peakRendererKib(engine.browserPid);
      if (i === 0 && checkDownload) {
        const saved = await engine.download("#download");
        check(saved.bytes.length === figures.file_bytes, "the N=" + count + " download is 88+29N bytes: " + saved.bytes.length);
        fs.rmSync(path.join(downloads, saved.name || ""), { force: true });
      }
    }
    figures.last_peak_kib = peakRendererKib(engine.browserPid);
    figures.end_resident_kib = peakRendererKib(engine.browserPid, "VmRSS");
    figures.long_tasks_ms = await engine.evaluate(() => window.longTasks);
    const errors = await engine.takeErrors();
    check(errors.length === 0, "no script error in the memory runs: " + errors.join("; "));
    console.log("memory: " + JSON.stringify(figures));
    return figures;
  } finally {
    await engine.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
}

// The traceback's text, from its header on.
function tracebackText(text) {
  const at = text.indexOf("Image ");
  return at < 0 ? "" : text.slice(at);
}

// The same answers to the node program (examdraw.js beside the page), for
// the traceback the page's should agree with.
function nodeProgramText(answers) {
  const program = path.join(path.dirname(pagePath), "examdraw.js");
  if (!fs.existsSync(program)) return null;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-node-"));
  try {
    const ran = childProcess.spawnSync(process.execPath, [program], { cwd: folder, input: answers, encoding: "latin1" });
    return ran.stderr;
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

async function main() {
  const required = process.env.CI === "true";
  const timings = { engines: {} };
  const seen = {};
  for (const name of engineNames()) {
    const missing = missingReason(name);
    if (missing) {
      if (required) check(false, "[" + name + "] the engine is there (CI=true): " + missing);
      else console.log("SKIP [" + name + "] " + missing);
      continue;
    }
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-downloads-"));
    currentEngine = name;
    typeAnswers.movedOn = false;
    const engine = await startEngine(name, { downloads });
    console.log("---- " + name + ": " + engine.version);
    const own = {};
    try {
      seen[name] = await pageChecks(engine, own);
    } catch (error) {
      check(false, "the checks ran to their end: " + (error && error.stack || error));
    } finally {
      await engine.close();
      fs.rmSync(downloads, { recursive: true, force: true });
    }
    timings.engines[name] = own;
    if (name === "chromium") Object.assign(timings, own);
    currentEngine = null;
  }

  // The program's text after an error, traceback included, is the same in
  // every engine, and its rows are the node program's.
  const names = Object.keys(seen);
  const noOffsets = new Set(["webkit"]);
  const node = nodeProgramText("B\nabc\n");
  for (const name of names) {
    if (names[0] !== name) {
      check(seen[name].failedConsole === seen[names[0]].failedConsole,
            "[" + name + "] the error's text is " + names[0] + "'s:\n" + seen[name].failedConsole + "\n  against\n" + seen[names[0]].failedConsole);
      // An engine whose stack shows no offsets places a trap at the first
      // instruction of its line that can raise it: but for that row's PC,
      // the texts must agree.
      const placedByLine = noOffsets.has(name) || noOffsets.has(names[0]);
      const trapText = (text) => placedByLine ? text.replace(/^(.{17}  )[0-9A-F]{8}/m, "$1........") : text;
      for (const fault of Object.keys(seen[name].trapTexts)) {
        check(trapText(seen[name].trapTexts[fault]) === trapText(seen[names[0]].trapTexts[fault]),
              "[" + name + "] the " + fault + " trap's text is " + names[0] + "'s" + (placedByLine ? " (but for the trap's PC)" : "") + ":\n" +
              seen[name].trapTexts[fault] + "\n  against\n" + seen[names[0]].trapTexts[fault]);
      }
    }
    if (node !== null) {
      const fields = (text) => JSON.stringify(tracebackRows(text).map((row) => [row.routine, row.line, row.source]));
      check(fields(seen[name].failedConsole) === fields(node),
            "[" + name + "] the traceback's routines, lines and sources are the node program's:\n" + tracebackText(seen[name].failedConsole) + "  against\n" + tracebackText(node));
    }
  }
  if (names.length) console.log("The error's text in " + names.join(", ") + ":\n" + (seen[names[0]] ? seen[names[0]].failedConsole : ""));

  // The memory benchmarks, each in a chromium of its own (on request).
  const memoryWanted = process.env.EXAMDRAW_PAGE_MEMORY === "1" || process.env.EXAMDRAW_PAGE_LARGEST === "1";
  if (memoryWanted && missingReason("chromium")) {
    console.log("SKIP the memory benchmarks: " + missingReason("chromium"));
  } else if (memoryWanted) {
    currentEngine = "chromium";
    if (process.env.EXAMDRAW_PAGE_MEMORY === "1") timings.memory_1000000_x8 = await measureRuns(1000000, 8, false);
    if (process.env.EXAMDRAW_PAGE_LARGEST === "1") timings.memory_largest_x2 = await measureRuns(12485370, 2, true);
    currentEngine = null;
  }

  timings.page_bytes = fs.statSync(pagePath).size;
  if (outputFolder) fs.writeFileSync(path.join(outputFolder, "page-timings.json"), JSON.stringify(timings) + "\n");
  if (failures.length) {
    console.log(failures.length + " check(s) failed:\n  " + failures.join("\n  "));
  }
  console.log(JSON.stringify(timings));
  process.exit(failures.length ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
