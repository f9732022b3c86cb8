// The end-to-end test of the page, build-wasm/examdraw.html, in Debian's
// chromium driven headless through puppeteer-core (which drives a browser
// already installed and downloads none). Opened from file://, offline: it
// types the answers, clicks, checks the downloaded file's name and bytes,
// an error's explanation in both languages and its traceback's source
// lines, the seeds of quick runs, a browser that refuses the file's memory,
// the stamp of a clock past 2038 and in the year 10000, the traps of the
// trap probe's page (examdraw_trap_probe.html, beside the page), a long run
// on its worker (a page that never freezes, its progress, its Stop as
// control-C, from disk and cross-origin isolated), Copy and Share, and takes
// the screenshots of the guides.
//
//   node tests/web/page_test.js <page> [<folder for screenshots and timings>]
//
// EXAMDRAW_PAGE_MEMORY=1 adds the memory of eight runs of N = 10^6 in one
// page, EXAMDRAW_PAGE_LARGEST=1 two runs of the largest table (benchmarks,
// not CI checks: figures, in the timings).
//
// Exit status 0 when every check held; the failed checks are listed.
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const pagePath = path.resolve(process.argv[2] || "build-wasm/examdraw.html");
const outputFolder = process.argv[3] ? path.resolve(process.argv[3]) : null;
const browserPath = process.env.EXAMDRAW_CHROMIUM || "/usr/bin/chromium";

const failures = [];
function check(condition, what) {
  if (!condition) failures.push(what);
  console.log((condition ? "ok   " : "FAIL ") + what);
}

// What the result file of a run for `group` and `n` must hold: the
// header, the titles, a permutation of 1..n in rows numbered in order, the
// stamp; 88 + 29n bytes in all.
function checkResultFile(name, bytes, group, n) {
  const padded = (group + "      ").slice(0, 6);
  check(name === "Numere de ordine - Grupa " + padded + ".rez", "file name kept with its blanks: " + JSON.stringify(name));
  check(bytes.length === 88 + 29 * n, "file size 88+29N for N=" + n + ": " + bytes.length);
  const text = bytes.toString("latin1");
  const lines = text.split("\r\n");
  check(lines[0] === " GRUPA " + padded, "header " + JSON.stringify(lines[0]));
  check(lines[2] === " Nr_de_ordine_jurnal  Numar_Problema_Examen", "column titles " + JSON.stringify(lines[2]));
  const seen = new Set();
  let inOrder = true;
  for (let i = 0; i < n; ++i) {
    const row = /^ +(\d+) +(\d+)$/.exec(lines[4 + 2 * i] || "");
    if (!row || Number(row[1]) !== i + 1) inOrder = false;
    if (row) seen.add(Number(row[2]));
  }
  check(inOrder && seen.size === n && [...seen].every((v) => v >= 1 && v <= n), "rows hold a permutation of 1.." + n);
  check(/^ \d{4}-\d\d-\d\d   \d\d:\d\d:\d\d$/.test(lines[lines.length - 2] || ""), "stamp " + JSON.stringify(lines[lines.length - 2]));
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

async function waitForRuns(page, count, limitMs = 60000) {
  await page.waitForFunction((c) => Number(document.body.getAttribute("data-runs")) >= c, { timeout: limitMs }, count);
}

// A run: its answers typed, then its end awaited (for `limitMs` at most).
async function run(page, group, count, limitMs) {
  const runs = await typeAnswers(page, group, count);
  await waitForRuns(page, runs + 1, limitMs);
  return page.evaluate(() => window.examdrawLastRun);
}

// Types the answers and presses Enter, which starts the run; the number of
// runs ended before it.
async function typeAnswers(page, group, count) {
  const runs = Number(await page.evaluate(() => document.body.getAttribute("data-runs"))) || 0;
  await page.click("#group", { clickCount: 3 });
  await page.keyboard.press("Backspace");
  await page.keyboard.type(group);
  await page.keyboard.press("Enter");  // moves on to the count
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(String(count));
  await page.keyboard.press("Enter");  // runs
  return runs;
}

// A run with the fields set as they are, whatever a keyboard could type.
async function runWithValues(page, group, count) {
  const runs = Number(await page.evaluate(() => document.body.getAttribute("data-runs"))) || 0;
  await page.evaluate((g, c) => {
    document.getElementById("group").value = g;
    document.getElementById("count").value = c;
    document.getElementById("draw").click();
  }, group, String(count));
  await waitForRuns(page, runs + 1);
  return page.evaluate(() => window.examdrawLastRun);
}

// A tab of the browser on the page at `file`, ready for a run; its script
// errors are gathered into `errors`. `prepare`, when given, runs in the page
// with `preparing` before any of the page's own scripts.
async function openPage(browser, file, errors, prepare, ...preparing) {
  const page = await browser.newPage();
  page.on("pageerror", (error) => errors.push(String(error)));
  if (prepare) await page.evaluateOnNewDocument(prepare, ...preparing);
  await page.goto("file://" + file, { waitUntil: "load" });
  await page.waitForSelector("body[data-ready=true]", { timeout: 30000 });
  return page;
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

// The main thread's tasks longer than 200 ms, gathered into
// window.longTasks from the page's start (Chromium's long-task timing).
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

// What the console shows after control-C while the file is written.
const kStoppedConsole = " Grupa:  Numar de studenti in grupa: forrtl: error (200): program aborting due to control-C event\r\n";

// A run of N = 10^6 stopped once its progress bar has moved: it ends as
// control-C ends the console program, offers no download and says that its
// table is incomplete.
async function checkStop(page, how) {
  const runs = await typeAnswers(page, "S", 1000000);
  await page.waitForFunction(() => !document.getElementById("progress-section").hidden &&
                                    document.getElementById("progress").value > 0, { timeout: 60000 });
  await page.click("#stop");
  await waitForRuns(page, runs + 1);
  const stopped = await page.evaluate(() => window.examdrawLastRun);
  check(stopped.stopped === true && stopped.status === 0, how + ": Stop ends the run with control-C's status 0: " + JSON.stringify(stopped));
  const text = await page.$eval("#console", (e) => e.textContent);
  check(text === kStoppedConsole, how + ": the console shows control-C's line after the prompts: " + JSON.stringify(text));
  const state = await page.evaluate(() => ({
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

// Opens a fresh browser, runs `task` with it, closes it.
async function withBrowser(task) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: browserPath,
    headless: "new",
    userDataDir: profile,
    // A wait for the largest table is one call of the protocol.
    protocolTimeout: 40 * 60000,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  try {
    return await task(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The memory of the page's process over `times` runs of N = `count` in one
// page of a fresh browser: the peak after the first run and after the last
// (VmHWM), and the resident size at the end (VmRSS), in KiB; the first
// run's download is checked whole when `download` names a folder.
async function measureRuns(count, times, download) {
  return withBrowser(async (browser) => {
    const errors = [];
    const page = await openPage(browser, pagePath, errors, watchLongTasks);
    const figures = { count: count, runs: times, file_bytes: 88 + 29 * count, seconds: [] };
    await page.evaluate(() => { window.longTasks = []; });  // the runs' alone, not the load's
    if (download) {
      const client = await page.target().createCDPSession();
      await client.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: download });
    }
    for (let i = 0; i < times; ++i) {
      // The largest table takes minutes on a busy machine.
      const result = await run(page, "Z", count, 30 * 60000);
      check(result.status === 0, "N=" + count + " run " + (i + 1) + " of " + times + " ends with status 0: " + result.status);
      figures.seconds.push(Math.round(result.milliseconds) / 1000);
      if (i === 0) figures.first_peak_kib = peakRendererKib(browser.process().pid);
      if (i === 0 && download) {
        await page.click("#download");
        const name = path.join(download, "Numere de ordine - Grupa Z     .rez");
        for (let t = 0; t < 1200 && !(fs.existsSync(name) && fs.statSync(name).size === figures.file_bytes); ++t) {
          await new Promise((r) => setTimeout(r, 100));
        }
        check(fs.existsSync(name) && fs.statSync(name).size === figures.file_bytes, "the N=" + count + " download is 88+29N bytes");
        fs.rmSync(name, { force: true });
      }
    }
    figures.last_peak_kib = peakRendererKib(browser.process().pid);
    figures.end_resident_kib = peakRendererKib(browser.process().pid, "VmRSS");
    figures.long_tasks_ms = await page.evaluate(() => window.longTasks);
    check(errors.length === 0, "no script error in the memory runs: " + errors.join("; "));
    console.log("memory: " + JSON.stringify(figures));
    return figures;
  });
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
  // The run's worker is started from the program's script, kept as text in
  // the page, after the same stand (the page's rules forbid reading the blob
  // it makes of that text, and a page from file:// may not import a script
  // into a worker).
  const RealWorker = window.Worker;
  window.Worker = class extends RealWorker {
    constructor(url, options) {
      const program = document.getElementById("examdraw-worker").textContent;
      const script = "(" + stand + ")(" + at + ");\n" + program;
      super(URL.createObjectURL(new Blob([script], { type: "text/javascript" })), options);
    }
  };
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-chromium-"));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-downloads-"));
  const browser = await puppeteer.launch({
    executablePath: browserPath,
    headless: "new",
    userDataDir: profile,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const timings = {};
  try {
    const page = await browser.newPage();
    const requests = [];
    page.on("request", (request) => requests.push(request.url()));
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(String(error)));
    const client = await page.target().createCDPSession();
    await client.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    // Copy's check reads the clipboard back.
    const browserSession = await browser.target().createCDPSession();
    await browserSession.send("Browser.grantPermissions", { permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"] });
    await page.evaluateOnNewDocument(watchLongTasks);
    await page.setViewport({ width: 1024, height: 900 });

    const loadStart = Date.now();
    await page.goto("file://" + pagePath, { waitUntil: "load" });
    await page.waitForSelector("body[data-ready=true]", { timeout: 30000 });
    timings.load_ms = Date.now() - loadStart;

    check(await page.evaluate(() => document.activeElement.id) === "group", "the group's field has the focus at load");
    check(await page.$eval("#group-prompt", (e) => e.textContent) === " Grupa: ", "the group's prompt as the dialogue writes it");
    check(await page.$eval("#count-prompt", (e) => e.textContent) === " Numar de studenti in grupa: ", "the count's prompt as the dialogue writes it");
    check(/nimic/i.test(await page.$eval(".note", (e) => e.textContent)), "Romanian first, with the note that nothing leaves the computer");

    // N=30: the table, the console text, the download.
    const first = await run(page, "A", 30);
    timings.click_to_result_30_ms = first.milliseconds;
    timings.worker_start_ms = first.workerStartMilliseconds;
    check(first.status === 0, "N=30 ends with status 0");
    const consoleText = await page.$eval("#console", (e) => e.textContent);
    check(/^ Grupa:  Numar de studenti in grupa: \r?\n\d{4}-\d\d-\d\d   \d\d:\d\d:\d\d\r?\n$/.test(consoleText), "console text as the program writes it: " + JSON.stringify(consoleText));
    await page.click("#download");
    const expectedName = "Numere de ordine - Grupa A     .rez";
    const downloaded = path.join(downloads, expectedName);
    for (let i = 0; i < 100 && !fs.existsSync(downloaded); ++i) await new Promise((r) => setTimeout(r, 100));
    check(fs.existsSync(downloaded), "the download arrives as " + JSON.stringify(expectedName) + " (" + fs.readdirSync(downloads).join(", ") + ")");
    if (fs.existsSync(downloaded)) {
      const bytes = fs.readFileSync(downloaded);
      const text = checkResultFile(expectedName, bytes, "A", 30);
      check(text === await page.$eval("#table", (e) => e.textContent), "the table on the page is the file's text");
      // The download is offered as text, its bytes the file's.
      const offered = await page.evaluate(async () => ({ type: shownFile.blob.type,
        bytes: Array.from(new Uint8Array(await shownFile.blob.arrayBuffer())) }));
      check(offered.type === "text/plain", "the download is offered as text/plain: " + JSON.stringify(offered.type));
      check(Buffer.from(offered.bytes).equals(bytes), "the offered file's bytes are the downloaded file's");
    }

    // Copy puts the table's text on the clipboard: by the clipboard's own
    // call, and, where that is refused, as a selection.
    for (const refused of [false, true]) {
      const how = refused ? "with the clipboard's call refused" : "by the clipboard's call";
      await page.evaluate(async (refused) => {
        await navigator.clipboard.writeText("before the copy");
        if (!window.clipboardWriteText) window.clipboardWriteText = navigator.clipboard.writeText;
        navigator.clipboard.writeText = refused ? () => Promise.reject(new Error("refused")) : window.clipboardWriteText;
        document.getElementById("copied").hidden = true;
      }, refused);
      await page.click("#copy");
      await page.waitForFunction(() => !document.getElementById("copied").hidden, { timeout: 10000 });
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      check(copied.length === 88 + 29 * 30 && copied === await page.$eval("#table", (e) => e.textContent),
            "Copy " + how + " puts the table's text on the clipboard: " + copied.length + " characters");
      check(await page.$eval("#copied", (e) => e.textContent) === "Tabelul a fost copiat.", "Copy " + how + " says it copied");
    }
    await page.evaluate(() => { navigator.clipboard.writeText = window.clipboardWriteText; });
    // Share only where the browser can share a file (not a desktop Linux).
    const canShare = await page.evaluate(() => typeof navigator.canShare === "function" &&
      navigator.canShare({ files: [new File(["x"], "x.rez", { type: "text/plain" })] }));
    check(await page.$eval("#share", (e) => e.hidden) === !canShare, "Share is offered exactly where files can be shared (" + canShare + ")");
    await page.setViewport({ width: 400, height: 900 });
    if (outputFolder) {
      await page.screenshot({ path: path.join(outputFolder, "page-400.png"), fullPage: true });
      // The guides' picture (docs/pictures/browser-page.png): a phone's screen.
      await page.setViewport({ width: 400, height: 800 });
      await page.screenshot({ path: path.join(outputFolder, "browser-page.png") });
    }
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth);
    check(overflow <= 400, "fits a 400-pixel width (scroll width " + overflow + ")");
    await page.setViewport({ width: 1024, height: 900 });
    if (outputFolder) await page.screenshot({ path: path.join(outputFolder, "page-desktop.png"), fullPage: true });

    // Printing shows the table alone.
    await page.emulateMediaType("print");
    const printed = await page.evaluate(() => [...new Set([...document.querySelectorAll("body *")]
      .filter((e) => e.offsetParent !== null && e.children.length === 0).map((e) => (e.closest("[id]") || e).id || e.tagName))]);
    check(printed.length === 1 && printed[0] === "table", "print shows the table alone: " + printed.join(", "));
    await page.emulateMediaType("screen");

    // An error: its status and explanation, in Romanian and in English.
    const failed = await run(page, "B", "abc");
    check(failed.status === 59, "letters for the count end with status 59: " + failed.status);
    const romanian = await page.$eval("#explanation", (e) => e.textContent);
    check(romanian.startsWith("Eroarea 59"), "the Romanian explanation of 59: " + JSON.stringify(romanian.slice(0, 40)));
    check(!/[^\n]\n[^\n]/.test(romanian) && /„Trageți la sorți”/.test(romanian) && !/list-directed/.test(romanian),
          "the page's words for 59, reflowed, naming the button: " + JSON.stringify(romanian));
    check(await page.$eval("#result", (e) => e.hidden), "no download after a failure");
    await page.click("#lang-en");
    const english = await page.$eval("#explanation", (e) => e.textContent);
    check(english.startsWith("Error 59"), "the English explanation of 59: " + JSON.stringify(english.slice(0, 40)));
    const failedConsole = await page.$eval("#console", (e) => e.textContent);
    check(/forrtl: severe \(59\)/.test(failedConsole), "the diagnostic as the program writes it");
    // The traceback names the program's routines and, from the line table
    // inside the page, their source files and lines.
    const rows = tracebackRows(failedConsole);
    const placed = rows.filter((row) => /^[1-9]\d*$/.test(row.line) && /^[\w.]+\.(cpp|h)$/.test(row.source));
    check(rows.length >= 2 && rows.every((row) => !row.malformed), "the traceback's rows: " + JSON.stringify(rows));
    check(placed.length >= 2, "traceback rows name their source file and line: " + placed.length + " of " + rows.length);
    check(rows.every((row) => (row.line === "Unknown") === (row.source === "Unknown")), "a row has a line exactly when it has a source");
    check(rows.length > 0 && rows.every((row) => row.image === "examdraw.html"), "the traceback's image is the page, not its worker: " + JSON.stringify(rows.map((row) => row.image)));
    await page.click("#lang-ro");

    // Names a browser would save otherwise are refused with 43, so that the
    // name shown is the name saved; the explanation shows its signs as they
    // are.
    const refusedNames = [
      "a:b", "a*b", "a?b", "'a\"b'", "<ab>", "a|b",
      "'a\\b'", "'a/b'", "'a\tb'", "'a\u0001b'", "ab\u200F",
      "\u202Eab", "\u2066ab", "\u061Cab", "a\u200Bb", "a\uFEFF", "a\uFDD0",
    ];
    const kept = await runWithValues(page, "Ș&ț", 3);
    check(kept.status === 0 && await page.$eval("#result-name", (e) => e.textContent) === "Numere de ordine - Grupa Ș&ț .rez",
          "a group code of letters and signs a browser keeps is drawn, under the name shown: " + kept.status);
    for (const group of refusedNames) {
      const named = await runWithValues(page, group, 3);
      const what = "group code " + JSON.stringify(group);
      check(named.status === 43, what + " ends with status 43: " + named.status);
      const text = await page.$eval("#console", (e) => e.textContent);
      check(/forrtl: severe \(43\): file name specification error, unit 1, file \/Numere de ordine - Grupa /.test(text),
            what + ": the diagnostic of a refused name: " + JSON.stringify(text.slice(0, 160)));
      check(await page.$eval("#result", (e) => e.hidden), what + ": no download");
      const words = await page.$eval("#explanation", (e) => e.textContent);
      check(words.startsWith("Eroarea 43.") && words.includes("(: * ? \" < > | \\ /)") && words.includes("„Trageți la sorți”"),
            what + ": the page's Romanian words for 43: " + JSON.stringify(words.slice(0, 160)));
    }
    await page.click("#lang-en");
    const english43 = await page.$eval("#explanation", (e) => e.textContent);
    check(english43.startsWith("Error 43.") && english43.includes("(: * ? \" < > | \\ /)") && english43.includes("\"Draw\""),
          "the page's English words for 43: " + JSON.stringify(english43.slice(0, 160)));
    await page.click("#lang-ro");

    // Quick runs: each its own table, the seed counted from the page's load.
    const tables = new Set();
    for (let i = 0; i < 20; ++i) {
      await run(page, "Q", 30);
      tables.add(await page.$eval("#table", (e) => e.textContent.replace(/ \d{4}-\d\d-\d\d   \d\d:\d\d:\d\d\r\n$/, "")));
    }
    check(tables.size === 20, "20 quick runs give 20 distinct tables: " + tables.size);

    const large = await run(page, "L", 100000);
    timings.click_to_result_100000_ms = large.milliseconds;
    check(large.status === 0, "N=100000 ends with status 0");

    // N = 10^6 on the run's worker: the page never freezes, the progress bar
    // moves, the table arrives whole in its download.
    await page.evaluate(() => { window.longTasks = []; });
    await page.evaluate(watchProgress);
    const million = await run(page, "M", 1000000);
    timings.click_to_result_1000000_ms = million.milliseconds;
    check(million.status === 0, "N=10^6 ends with status 0: " + million.status);
    const longTasks = await page.evaluate(() => window.longTasks);
    check(longTasks.length === 0, "no task of the page over 200 ms during N=10^6: " + JSON.stringify(longTasks));
    const values = await page.evaluate(() => window.progressValues);
    const rising = values.every((v, i) => i === 0 || v >= values[i - 1]);
    check(rising && new Set(values).size >= 3, "the progress bar's value rises: " + JSON.stringify(values));
    check(await page.evaluate(() => shownFile.blob.size) === 88 + 29 * 1000000, "the N=10^6 file is 88+29N bytes");
    check(!await page.$eval("#table-cut", (e) => e.hidden) && await page.$eval("#copy", (e) => e.hidden),
          "a table shown in part says so, and Copy leaves it to the download");

    // A new run clears the previous result from the screen at once.
    const runsBefore = Number(await page.evaluate(() => document.body.getAttribute("data-runs")));
    const cleared = await page.evaluate(() => {
      document.getElementById("group").value = "C";
      document.getElementById("count").value = "30";
      document.getElementById("answers").requestSubmit();
      return { result: document.getElementById("result").hidden, table: document.getElementById("table").textContent,
               console: document.getElementById("console-section").hidden, file: shownFile };
    });
    check(cleared.result && cleared.table === "" && cleared.console && cleared.file === null,
          "a new run clears the previous result at once: " + JSON.stringify(cleared).slice(0, 120));
    await waitForRuns(page, runsBefore + 1);

    // Stop from disk: the worker cannot be reached while it runs.
    await checkStop(page, "from disk");
    check(await page.evaluate(() => window.longTasks.length) === 0, "no task of the page over 200 ms while stopping");

    // Stop in a cross-origin isolated page: through the shared flag.
    const server = await isolatedServer(pagePath);
    try {
      const isolatedErrors = [];
      const isolated = await browser.newPage();
      isolated.on("pageerror", (error) => isolatedErrors.push(String(error)));
      await isolated.goto(server.url, { waitUntil: "load" });
      await isolated.waitForSelector("body[data-ready=true]", { timeout: 30000 });
      check(await isolated.evaluate(() => self.crossOriginIsolated && typeof SharedArrayBuffer === "function"),
            "the page from 127.0.0.1 with COOP and COEP is cross-origin isolated");
      await checkStop(isolated, "isolated");
      const after = await run(isolated, "I", 30);
      check(after.status === 0 && await isolated.$eval("#table", (e) => e.textContent.length) === 88 + 29 * 30,
            "isolated: a run after Stop draws its table");
      check(isolatedErrors.length === 0, "no script error in the isolated page: " + isolatedErrors.join("; "));
      await isolated.close();
    } finally {
      await server.close();
    }

    // Where the browser shares files, Share hands over the file itself.
    const sharing = await openPage(browser, pagePath, pageErrors, () => {
      navigator.canShare = (data) => Boolean(data && data.files && data.files.length === 1);
      navigator.share = (data) => { window.shared = data; return Promise.resolve(); };
    });
    await run(sharing, "SH", 30);
    check(!await sharing.$eval("#share", (e) => e.hidden), "Share is offered where files can be shared");
    await sharing.click("#share");
    await sharing.waitForFunction(() => window.shared !== undefined, { timeout: 10000 });
    const shared = await sharing.evaluate(async () => ({ name: window.shared.files[0].name, type: window.shared.files[0].type,
      text: await window.shared.files[0].text(), table: document.getElementById("table").textContent }));
    check(shared.name === "Numere de ordine - Grupa SH    .rez" && shared.type === "text/plain" && shared.text === shared.table,
          "Share sends the file as text/plain, its bytes the table's: " + JSON.stringify([shared.name, shared.type, shared.text.length]));
    await sharing.close();

    // The browser refuses the memory of the result file's second chunk: the
    // write fails (38, after the system's text for the failure), and the
    // explanation says that the browser refused memory.
    const refusedErrors = [];
    const refusing = await openPage(browser, pagePath, refusedErrors, refuseChunksAfter, 1);
    const refused = await run(refusing, "M", 100000);
    check(refused.status === 38, "a refused chunk ends with status 38: " + refused.status);
    check(refused.hostFailure === "memory", "the page is told that the memory was refused: " + refused.hostFailure);
    const refusedConsole = await refusing.$eval("#console", (e) => e.textContent);
    check(/^ Grupa:  Numar de studenti in grupa: forrtl: [^\r\n]+\r\nforrtl: severe \(38\): error during write, unit 1, file \/Numere de ordine - Grupa M     \.rez\r\nImage /.test(refusedConsole),
          "the system's line, then the diagnostic of the refused write: " + JSON.stringify(refusedConsole.slice(0, 200)));
    check(tracebackRows(refusedConsole).some((row) => row.source === "streams.cpp"), "the traceback reaches the stream's write");
    const refusedRomanian = await refusing.$eval("#explanation", (e) => e.textContent);
    check(refusedRomanian.startsWith("Eroarea 38") && /Browserul a refuzat memoria/.test(refusedRomanian),
          "the Romanian explanation says the browser refused memory: " + JSON.stringify(refusedRomanian.slice(0, 90)));
    await refusing.click("#lang-en");
    const refusedEnglish = await refusing.$eval("#explanation", (e) => e.textContent);
    check(refusedEnglish.startsWith("Error 38") && /browser refused the memory/.test(refusedEnglish),
          "the English explanation says the browser refused memory: " + JSON.stringify(refusedEnglish.slice(0, 90)));
    check(await refusing.$eval("#result", (e) => e.hidden), "no download after a refused chunk");
    check(refusedErrors.length === 0, "no script error while the memory is refused: " + refusedErrors.join("; "));
    await refusing.close();

    // The page's clock past 2038 and in a five-digit year: the stamp is the
    // clock's, not the one a 32-bit calendar time wraps to (1901, 1904...).
    for (const at of [Date.UTC(2040, 2, 5, 9, 7, 4), Date.UTC(10000, 2, 5, 9, 7, 4)]) {
      const shiftedErrors = [];
      const shifted = await openPage(browser, pagePath, shiftedErrors, standClockAt, at);
      const result = await run(shifted, "T", 3);
      const stamp = await shifted.evaluate(() => window.examdrawStoodStamp);
      const table = await shifted.$eval("#table", (e) => e.textContent);
      const shown = await shifted.$eval("#console", (e) => e.textContent);
      check(result.status === 0 && table.endsWith("\r\n " + stamp + "\r\n") && shown.endsWith("\r\n" + stamp + "\r\n"),
            "a clock at " + new Date(at).toISOString() + " stamps " + JSON.stringify(stamp) + ": " +
            JSON.stringify(table.slice(-24)));
      check(shiftedErrors.length === 0, "no script error with the clock moved: " + shiftedErrors.join("; "));
      await shifted.close();
    }

    // Traps of the wasm code, from the trap probe's page: each a processor
    // exception's diagnostic and traceback, and the page's word on faults.
    const probePath = path.join(path.dirname(pagePath), "examdraw_trap_probe.html");
    check(fs.existsSync(probePath), "the trap probe's page beside the page: " + probePath);
    if (fs.existsSync(probePath)) {
      const probeErrors = [];
      const probe = await openPage(browser, probePath, probeErrors);
      const traps = [
        ["out-of-bounds", 157, "forrtl: severe (157): Program Exception - access violation"],
        ["divide-by-zero", 164, "forrtl: severe (164): Program Exception - integer divide by zero"],
        ["unreachable", 168, "forrtl: severe (168): Program Exception - illegal instruction"],
      ];
      for (const [fault, status, line] of traps) {
        const trapped = await run(probe, fault, 1);
        check(trapped.status === status, fault + " ends with status " + status + ": " + trapped.status);
        const text = await probe.$eval("#console", (e) => e.textContent);
        check(text.startsWith(line + "\r\nImage "), fault + ": the diagnostic, then the traceback: " + JSON.stringify(text.slice(0, 90)));
        const trapRows = tracebackRows(text);
        check(trapRows.length >= 1 && /^[1-9]\d*$/.test(trapRows[0].line) && trapRows[0].source === "trap_probe.cpp",
              fault + ": the first row is in the probe's source, with its line: " + JSON.stringify(trapRows[0]));
        const faultWords = await probe.$eval("#explanation", (e) => e.textContent);
        check(faultWords.startsWith("Programul s-a oprit din cauza unei defecțiuni") && faultWords.includes("https://examdraw.example/issues"),
              fault + ": the explanation of a fault in the program, and where to report it");
      }
      check(probeErrors.length === 0, "no script error from the traps: " + probeErrors.join("; "));
      await probe.close();
    }

    const foreign = requests.filter((url) => !/^(file|data|blob):/.test(url));
    check(foreign.length === 0, "no network request: " + foreign.join(", "));
    check(pageErrors.length === 0, "no script error: " + pageErrors.join("; "));
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  // The memory benchmarks, each in a browser of its own (on request).
  if (process.env.EXAMDRAW_PAGE_MEMORY === "1") timings.memory_1000000_x8 = await measureRuns(1000000, 8, null);
  if (process.env.EXAMDRAW_PAGE_LARGEST === "1") {
    const largestDownloads = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-downloads-"));
    try {
      timings.memory_largest_x2 = await measureRuns(12485370, 2, largestDownloads);
    } finally {
      fs.rmSync(largestDownloads, { recursive: true, force: true });
    }
  }
  timings.page_bytes = fs.statSync(pagePath).size;
  console.log(JSON.stringify(timings));
  if (outputFolder) fs.writeFileSync(path.join(outputFolder, "page-timings.json"), JSON.stringify(timings) + "\n");
  if (failures.length) {
    console.log(failures.length + " check(s) failed:\n  " + failures.join("\n  "));
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
