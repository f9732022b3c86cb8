// The end-to-end test of the page, build-wasm/examdraw.html, in three
// browser engines, each driven headless through tests/web/engines.js
// (Debian's chromium and firefox-esr through puppeteer-core, which drives
// browsers already installed and downloads none; WebKitGTK through
// WebKitWebDriver). Opened from file://, offline: it types the answers,
// clicks, checks the downloaded file's name and bytes, an error's
// explanation in both languages and its traceback's source lines, the seeds
// of quick runs, a browser that refuses the file's memory, the traps of the
// trap probe's page (examdraw_trap_probe.html, beside the page), and takes
// the screenshots of the guides. Every check is made in each engine; then
// the error's text, traceback included, must be the same in all of them and
// have the rows of the node program (examdraw.js, beside the page).
//
//   node tests/web/page_test.js <page> [<folder for screenshots and timings>]
//
// EXAMDRAW_PAGE_ENGINES=chromium,firefox,webkit chooses engines (all three
// by default). A missing engine is skipped with its reason, or fails with
// CI=true. Exit status 0 when every check held; the failed checks are
// listed. The last line is the timings, as JSON: chromium's at the top, each
// engine's under "engines".
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const childProcess = require("child_process");
const { engineNames, missingReason, startEngine } = require("./engines");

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
// page's renderer is one of them, under the zygote), from /proc.
function peakRendererKib(browserPid) {
  const parents = new Map();
  const peaks = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = fs.readFileSync("/proc/" + entry + "/status", "utf8");
      const parent = /^PPid:\s+(\d+)/m.exec(status);
      const hwm = /^VmHWM:\s+(\d+)/m.exec(status);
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
    return row ? { routine: row[3].trim(), line: row[4].trim(), source: row[5] } : { malformed: line };
  });
}

// The browser refuses a file's memory after `granted` chunks: the page
// keeps an in-memory file in chunks of a mebibyte, each a Uint8Array of
// its own, and a browser out of memory throws a RangeError at the next.
function refuseChunksAfter(granted) {
  const kChunkBytes = 1 << 20;
  const Original = Uint8Array;
  let made = 0;
  window.Uint8Array = new Proxy(Original, {
    construct(target, args, newTarget) {
      if (args.length === 1 && args[0] === kChunkBytes && ++made > granted) {
        throw new RangeError("Array buffer allocation failed");
      }
      return Reflect.construct(target, args, newTarget);
    },
  });
}


// One run of the program: the answers typed as a teacher types them (Enter
// in the group's field moves on to the count), then the count's Enter.
async function run(engine, group, count) {
  const runs = await engine.evaluate(() => Number(document.body.getAttribute("data-runs")) || 0);
  await engine.fill("#group", group);
  await engine.press("Enter");  // moves on to the count
  const moved = await engine.evaluate(() => document.activeElement.id) === "count";
  if (!moved || !run.movedOn) check(moved, "Enter in the group's field moves on to the count");
  run.movedOn = moved;
  await engine.fill("#count", String(count));
  await engine.press("Enter");  // runs
  await engine.waitFor("the end of run " + (runs + 1), (c) => Number(document.body.getAttribute("data-runs")) >= c, runs + 1);
  return engine.evaluate(() => window.examdrawLastRun);
}

async function openPage(engine, file, prepare, ...preparing) {
  await engine.open("file://" + file, { prepare, args: preparing });
  await engine.waitFor("the page's wasm, compiled", () => document.body.getAttribute("data-ready") === "true");
}

const consoleText = (engine) => engine.evaluate(() => document.getElementById("console").textContent);
const textOf = (engine, selector) => engine.evaluate((s) => document.querySelector(s).textContent, selector);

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
  check(first.status === 0, "N=30 ends with status 0");
  const written = await consoleText(engine);
  check(/^ Grupa:  Numar de studenti in grupa: \r?\n\d{4}-\d\d-\d\d   \d\d:\d\d:\d\d\r?\n$/.test(written), "console text as the program writes it: " + JSON.stringify(written));
  const expectedName = "Numere de ordine - Grupa A     .rez";
  const downloaded = await engine.download("#download");
  check(downloaded.name === expectedName, "the download arrives as " + JSON.stringify(expectedName) + ": " + JSON.stringify(downloaded.name) + " (" + downloaded.how + ")");
  const text = checkResultFile(expectedName, downloaded.bytes, "A", 30);
  check(text === await textOf(engine, "#table"), "the table on the page is the file's text");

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
  const printed = await engine.evaluate(() => [...document.querySelectorAll("body *")]
    .filter((e) => e.offsetParent !== null && e.children.length === 0).map((e) => e.id || e.tagName));
  check(printed.length === 1 && printed[0] === "table", "print shows the table alone (" + printedBy + "): " + printed.join(", "));
  await engine.printMedia(false);

  // An error: its status and explanation, in Romanian and in English.
  const failed = await run(engine, "B", "abc");
  check(failed.status === 59, "letters for the count end with status 59: " + failed.status);
  const romanian = await textOf(engine, "#explanation");
  check(romanian.startsWith("Eroarea 59"), "the Romanian explanation of 59: " + JSON.stringify(romanian.slice(0, 40)));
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

  // The largest count, on request (EXAMDRAW_PAGE_LARGEST=1; a benchmark,
  // not a CI check): its whole download, and the peak memory of the page's
  // process against the file's size.
  if (process.env.EXAMDRAW_PAGE_LARGEST === "1") {
    const largest = 12485370;
    const result = await run(engine, "Z", largest);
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
      check((await textOf(engine, "#explanation")).startsWith("Orice alt număr"),
            fault + ": the explanation of a fault in the program");
    }
    const probeErrors = await engine.takeErrors();
    check(probeErrors.length === 0, "no script error from the traps: " + probeErrors.join("; "));
  }

  const foreign = requested.urls.filter((url) => !/^(file|data|blob):/.test(url));
  check(foreign.length === 0, "no network request (" + requested.how + "): " + foreign.join(", "));
  check(pageErrors.length === 0, "no script error: " + pageErrors.join("; "));
  return { failedConsole, trapTexts };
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
    run.movedOn = false;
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
