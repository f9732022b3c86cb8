// The three browser engines the page test drives, behind one small API, so
// that a check is written once and made in each engine:
//
//   chromium  Debian's chromium, through puppeteer-core (CDP)
//   firefox   Debian's firefox-esr, through puppeteer-core over WebDriver BiDi
//   webkit    WebKitGTK's MiniBrowser, through WebKitWebDriver (W3C WebDriver,
//             spoken by the small client below) in an Xvfb display of its own
//
//   const engine = await startEngine("firefox", { downloads: folder });
//   await engine.open("file:///…/examdraw.html");
//   await engine.fill("#group", "A"); await engine.press("Enter");
//   const status = await engine.evaluate(() => window.examdrawLastRun.status);
//   await engine.close();
//
// What an engine has:
//   name, version, ways       the engine, its browser's version, and how it
//                             makes what it cannot make directly (printed)
//   open(url, {prepare, args}) loads url and waits for its load; prepare(…args)
//                             runs in the page first (before the page's own
//                             scripts where the engine can, else right after
//                             its load: ways.prepare says which)
//   setViewport(w, h)         the page's layout viewport in CSS pixels (webkit:
//                             the width; the height is the window's)
//   evaluate(fn, …args)       fn's value in the page (JSON; a promise is awaited)
//   waitFor(what, fn, …args)  polls evaluate(fn, …args) until it is truthy
//                             (up to a minute), its value; fails naming what
//   click(selector)           a click on the element
//   fill(selector, text)      focuses the field and replaces its text by keys
//   type(text), press(key)    keys into the focused element ("Enter",
//                             "Backspace" for press)
//   blobBytes(url), blobSize(url)  the bytes (the size) of the blob behind an
//                             object URL the page made, read by the page
//   download(selector)        the file a download link gives: {name, bytes,
//                             how}; chromium clicks and reads the saved file,
//                             the others read the link's blob in the page
//   printMedia(on)            lays the page out for print (or back for the
//                             screen): how it was done
//   screenshot(file, {fullPage})  (webkit: of the viewport)
//   takeErrors()              the script errors seen since the last call
//   requests()                the URLs the page asked for, and how they were seen
//   browserPid                the browser's process (chromium; else null)
//   ways.clipboard            whether the clipboard can be read back (chromium:
//                             "the browser's clipboard"), else the page's
//                             calls are caught
//   close()
//
// A missing engine throws an EngineMissing with its reason.
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const net = require("net");
const os = require("os");
const path = require("path");

const kEngineNames = ["chromium", "firefox", "webkit"];
const kWaitMilliseconds = 60000;

const kPaths = {
  chromium: process.env.EXAMDRAW_CHROMIUM || "/usr/bin/chromium",
  firefox: process.env.EXAMDRAW_FIREFOX || "/usr/bin/firefox-esr",
  webDriver: process.env.EXAMDRAW_WEBKIT_DRIVER || "/usr/bin/WebKitWebDriver",
  miniBrowser: process.env.EXAMDRAW_MINIBROWSER || "/usr/lib/" + multiarchTriplet() + "/webkit2gtk-4.1/MiniBrowser",
  xvfb: "/usr/bin/Xvfb",
};

function multiarchTriplet() {
  return { x64: "x86_64-linux-gnu", arm64: "aarch64-linux-gnu" }[process.arch] || process.arch + "-linux-gnu";
}

class EngineMissing extends Error {}

// Why `name` cannot run here (the package to install), or null.
function missingReason(name) {
  const needs = {
    chromium: [[kPaths.chromium, "chromium"]],
    firefox: [[kPaths.firefox, "firefox-esr"]],
    webkit: [[kPaths.webDriver, "webkit2gtk-driver"], [kPaths.miniBrowser, "webkit2gtk-driver"], [kPaths.xvfb, "xvfb"]],
  }[name];
  if (!needs) return "no engine named " + name + " (" + kEngineNames.join(", ") + ")";
  for (const [file, pkg] of needs) {
    if (!fs.existsSync(file)) return file + " is missing (apt-get install " + pkg + ")";
  }
  if (name !== "webkit") {
    try {
      require.resolve("puppeteer-core");
    } catch (missing) {
      return "puppeteer-core is missing (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci)";
    }
  }
  return null;
}

// The engines to run: EXAMDRAW_PAGE_ENGINES (comma-separated) or all three.
function engineNames() {
  const chosen = process.env.EXAMDRAW_PAGE_ENGINES;
  return chosen ? chosen.split(",").map((n) => n.trim()).filter(Boolean) : kEngineNames.slice();
}

async function poll(what, probe, timeout = kWaitMilliseconds) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error("gave up waiting (" + timeout + " ms) for " + what);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Installed in every page the test opens: its script errors, kept where the
// engines that report none themselves (WebDriver) can read them, and the
// blobs behind the page's object URLs, which the page's rules forbid it to
// fetch, kept to be read.
function watchPage() {
  if (window.examdrawTestErrors) return;
  window.examdrawTestErrors = [];
  window.addEventListener("error", (event) => window.examdrawTestErrors.push(String(event.message)));
  window.addEventListener("unhandledrejection", (event) => window.examdrawTestErrors.push("unhandled rejection: " + String(event.reason)));
  window.examdrawTestBlobs = {};
  const createObjectURL = URL.createObjectURL;
  const revokeObjectURL = URL.revokeObjectURL;
  URL.createObjectURL = function (blob) {
    const url = createObjectURL.call(URL, blob);
    window.examdrawTestBlobs[url] = blob;
    return url;
  };
  // A blob the page lets go of is let go of here too, not to hold its memory.
  URL.revokeObjectURL = function (url) {
    delete window.examdrawTestBlobs[url];
    revokeObjectURL.call(URL, url);
  };
}

// The page's print rules made to apply on the screen too (on), or given back
// (off): the engines without media emulation lay out the print that way.
function applyPrintRules(on) {
  if (on) {
    window.examdrawPrintRules = [];
    for (const sheet of document.styleSheets) {
      for (const rule of sheet.cssRules) {
        if (rule.media && rule.media.mediaText === "print") {
          rule.media.mediaText = "all";
          window.examdrawPrintRules.push(rule);
        }
      }
    }
  } else {
    for (const rule of window.examdrawPrintRules || []) rule.media.mediaText = "print";
    window.examdrawPrintRules = [];
  }
}

// The bytes behind an object URL as the page reads them, as base64.
async function readBlobInPage(url) {
  const blob = window.examdrawTestBlobs && window.examdrawTestBlobs[url];
  if (!blob) throw new Error("no blob of the page's behind " + url);
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let text = "";
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  return btoa(text);
}

// ---- Chromium and Firefox, through puppeteer-core ----

async function startPuppeteer(name, options) {
  const puppeteer = require("puppeteer-core");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-" + name + "-"));
  const downloads = options.downloads;
  const launchOptions = name === "chromium"
    ? {
        executablePath: kPaths.chromium,
        headless: true,
        userDataDir: profile,
        args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync"],
      }
    : {
        browser: "firefox",
        executablePath: kPaths.firefox,
        headless: true,
        userDataDir: profile,
      };
  const browser = await puppeteer.launch(launchOptions);
  const page = await browser.newPage();
  const errors = [];
  const requested = [];
  page.on("pageerror", (error) => errors.push(String(error && error.message || error)));
  page.on("request", (request) => requested.push(request.url()));
  const ways = { prepare: "before the page's scripts", requests: "the browser's network events" };
  if (name === "chromium") {
    const client = await page.target().createCDPSession();
    await client.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    ways.download = "the browser's download into a folder";
    ways.print = "print media emulation";
    // Copy's check reads the clipboard back.
    const browserSession = await browser.target().createCDPSession();
    await browserSession.send("Browser.grantPermissions", { permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"] });
    ways.clipboard = "the browser's clipboard, read back (its permission granted through CDP)";
  } else {
    ways.clipboard = "what the page hands the clipboard, caught in the page (reading the clipboard back needs a permission granted through CDP)";
    ways.download = "the link's name and its blob's bytes, read by the page (no download through WebDriver BiDi)";
    ways.print = "the page's print rules applied to the screen (media emulation needs CDP)";
  }
  await page.evaluateOnNewDocument(watchPage);

  const engine = {
    name,
    version: await browser.version(),
    ways,
    browserPid: name === "chromium" ? browser.process().pid : null,
    async open(url, { prepare, args = [] } = {}) {
      let preparation = null;
      if (prepare) preparation = await page.evaluateOnNewDocument(prepare, ...args);
      await page.goto(url, { waitUntil: "load" });
      if (preparation) await page.removeScriptToEvaluateOnNewDocument(preparation.identifier);
    },
    async setViewport(width, height) {
      await page.setViewport({ width, height });
    },
    async evaluate(fn, ...args) {
      return page.evaluate(fn, ...args);
    },
    async click(selector) {
      await page.click(selector);
    },
    async fill(selector, text) {
      await page.click(selector);
      await page.keyboard.down("Control");
      await page.keyboard.press("KeyA");
      await page.keyboard.up("Control");
      await page.keyboard.press("Backspace");
      await page.keyboard.type(text);
    },
    async type(text) {
      await page.keyboard.type(text);
    },
    async press(key) {
      await page.keyboard.press(key);
    },
    async download(selector) {
      if (name !== "chromium") return readLink(engine, selector);
      const fileName = await page.$eval(selector, (link) => link.download);
      const file = path.join(downloads, fileName);
      await page.click(selector);
      await poll("the download of " + JSON.stringify(fileName), () => fs.existsSync(file) && fs.statSync(file).size > 0);
      return { name: fs.readdirSync(downloads).includes(fileName) ? fileName : null, bytes: fs.readFileSync(file), how: ways.download };
    },
    async printMedia(on) {
      if (name === "chromium") await page.emulateMediaType(on ? "print" : "screen");
      else await page.evaluate(applyPrintRules, on);
      return ways.print;
    },
    async screenshot(file, { fullPage = false } = {}) {
      await page.screenshot({ path: file, fullPage });
    },
    async requests() {
      return { urls: requested.slice(), how: ways.requests };
    },
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
  return finishEngine(engine, errors);
}

// ---- WebKitGTK, through WebKitWebDriver ----

const kElement = "element-6066-11e4-a52e-4f735466cecf";
// The virtual screen, and MiniBrowser's window on it: room for a desktop's
// viewport.
const kScreen = [1280, 1100];
const kKeys = { Enter: "\uE007", Backspace: "\uE003" };

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// One W3C WebDriver command: its value, or an Error with the driver's message.
function webDriverCommand(port, method, route, body) {
  return new Promise((resolve, reject) => {
    const payload = body === undefined ? null : Buffer.from(JSON.stringify(body));
    const request = http.request({
      host: "127.0.0.1", port, method, path: route,
      headers: payload ? { "Content-Type": "application/json", "Content-Length": payload.length } : {},
    }, (response) => {
      const parts = [];
      response.on("data", (part) => parts.push(part));
      response.on("end", () => {
        let answer;
        try {
          answer = JSON.parse(Buffer.concat(parts).toString("utf8"));
        } catch (notJson) {
          reject(new Error(method + " " + route + ": " + response.statusCode + " " + Buffer.concat(parts).toString("utf8").slice(0, 200)));
          return;
        }
        const value = answer.value;
        if (response.statusCode >= 400 || (value && value.error)) {
          reject(new Error(method + " " + route + ": " + (value && value.error) + ": " + (value && value.message)));
        } else {
          resolve(value);
        }
      });
    });
    request.on("error", reject);
    if (payload) request.write(payload);
    request.end();
  });
}

// A process of the engine's, ended with the engine.
function spawnOwned(file, args, options) {
  const child = childProcess.spawn(file, args, options);
  child.on("error", () => {});
  return child;
}

async function startXvfb() {
  // -displayfd: the server picks a free display and writes its number.
  const server = spawnOwned(kPaths.xvfb, ["-displayfd", "3", "-screen", "0", kScreen.join("x") + "x24", "-nolisten", "tcp"],
                            { stdio: ["ignore", "ignore", "pipe", "pipe"] });
  let written = "";
  let log = "";
  server.stdio[3].on("data", (part) => { written += part; });
  server.stderr.on("data", (part) => { log += part; });
  await poll("Xvfb's display number (" + log.slice(-200) + ")", () => /\d+\n/.test(written) || server.exitCode !== null, 30000);
  if (server.exitCode !== null) throw new Error("Xvfb ended: " + log.slice(-300));
  return { server, display: ":" + written.trim() };
}

async function startWebKit(options) {
  const xvfb = await startXvfb();
  const port = await freePort();
  let driverLog = "";
  const driver = spawnOwned(kPaths.webDriver, ["--port=" + port],
                            { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, DISPLAY: xvfb.display } });
  driver.stdout.on("data", (part) => { driverLog += part; });
  driver.stderr.on("data", (part) => { driverLog += part; });
  const stopProcesses = () => {
    driver.kill();
    xvfb.server.kill();
  };
  try {
    await poll("WebKitWebDriver on port " + port, async () => {
      if (driver.exitCode !== null) throw new Error("WebKitWebDriver ended: " + driverLog.slice(-300));
      try {
        return (await webDriverCommand(port, "GET", "/status")).ready;
      } catch (notYet) {
        return false;
      }
    }, 30000);
    const created = await webDriverCommand(port, "POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: kPaths.miniBrowser, args: [
        "--automation",
        // A file: page in a frame of another file: page is a frame of another
        // origin unless file: pages may reach each other, and such a frame's
        // field would never take the focus of its autofocus.
        "--allow-file-access-from-file-urls=true",
      ] } } },
    });
    const session = "/session/" + created.sessionId;
    const command = (method, route, body) => webDriverCommand(port, method, session + route, body);
    await command("POST", "/window/rect", { x: 0, y: 0, width: kScreen[0], height: kScreen[1] });
    return makeWebKitEngine(created, command, stopProcesses, options);
  } catch (failed) {
    stopProcesses();
    throw failed;
  }
}

function makeWebKitEngine(created, command, stopProcesses, options) {
  const errors = [];
  const ways = {
    prepare: "right after the page's load (WebDriver has no script before the page's own)",
    requests: "the page's resource timing entries (WebDriver reports no requests)",
    download: "the link's name and its blob's bytes, read by the page (WebDriver cannot download)",
    print: "the page's print rules applied to the screen (WebDriver has no media emulation)",
    viewport: "the page in a frame of the viewport's width and the window's height (the window cannot be as narrow as a phone)",
    screenshot: "of the viewport, not of the whole page",
    clipboard: "what the page hands the clipboard, caught in the page (WebDriver cannot grant the permission to read it back)",
  };
  const script = (fn) => "return (" + fn + ").apply(null, arguments);";
  const run = (fn, args) => command("POST", "/execute/sync", { script: script(fn), args });
  const element = async (selector) => (await command("POST", "/element", { using: "css selector", value: selector }))[kElement];
  // The focused element, found by its id (WebDriver's own answer for the
  // active element goes stale inside a frame).
  const active = async () => {
    const id = await run(() => document.activeElement && document.activeElement.id, []);
    if (!id) throw new Error("no element with an id has the focus");
    return element("#" + id);
  };
  // The page is shown in a frame of a page of the test's own, as large as
  // the viewport asked for: MiniBrowser's window cannot be made as narrow as
  // a phone (its toolbar), and a frame's layout is the page's own, with its
  // media queries. Every command but the frame's size runs in the frame.
  const holder = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-webkit-")), "viewport.html");
  fs.writeFileSync(holder, '<!DOCTYPE html><html><body style="margin:0">' +
                   '<iframe id="viewport" style="border:0;display:block" width="1024" height="900"></iframe></body></html>');
  let size = [1024, 900];
  let frameElement = null;
  async function inHolder(action) {
    await command("POST", "/frame/parent", {});
    try {
      return await action();
    } finally {
      await command("POST", "/frame", { id: { [kElement]: frameElement } });
    }
  }
  // The frame's new size, once the window has drawn it (a picture taken
  // sooner may show the frame as it was). Its height is the window's: a
  // picture of a frame less tall than the window comes out shifted.
  async function setFrameSize(width) {
    await run((w) => {
      const frame = document.getElementById("viewport");
      frame.width = String(w);
      frame.height = String(window.innerHeight);
      return new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(() => drawn(true))));
    }, [width]);
  }
  const engine = {
    name: "webkit",
    version: "WebKitGTK " + (created.capabilities && created.capabilities.browserVersion || "?"),
    ways,
    browserPid: null,
    async open(url, { prepare, args = [] } = {}) {
      await harvestErrors();
      await command("POST", "/url", { url: "file://" + holder });
      frameElement = await element("#viewport");
      await setFrameSize(size[0]);
      // The frame has the focus, as a page the window shows has it (the
      // page's field with autofocus takes it).
      await run((u) => {
        const frame = document.getElementById("viewport");
        frame.focus();
        frame.src = u;
      }, [url]);
      await command("POST", "/frame", { id: { [kElement]: frameElement } });
      await poll("the load of " + url, () => run((u) => location.href === u && document.readyState === "complete", [url]));
      await run(watchPage, []);
      if (prepare) await run(prepare, args);
    },
    async setViewport(width, height) {
      size = [width, height];
      if (frameElement) await inHolder(() => setFrameSize(width));
    },
    async evaluate(fn, ...args) {
      // The W3C script runs as an async function's body: a promise is awaited.
      return run(fn, args);
    },
    async click(selector) {
      await command("POST", "/element/" + await element(selector) + "/click", {});
    },
    async fill(selector, text) {
      const field = await element(selector);
      await command("POST", "/element/" + field + "/click", {});
      await command("POST", "/element/" + field + "/clear", {});
      await command("POST", "/element/" + field + "/value", { text });
    },
    async type(text) {
      await command("POST", "/element/" + await active() + "/value", { text });
    },
    async press(key) {
      if (!kKeys[key]) throw new Error("no WebDriver key for " + key);
      await command("POST", "/element/" + await active() + "/value", { text: kKeys[key] });
    },
    async download(selector) {
      return readLink(engine, selector);
    },
    async printMedia(on) {
      await run(applyPrintRules, [on]);
      return ways.print;
    },
    async screenshot(file, { fullPage = false } = {}) {
      // Of the viewport only: a frame made as tall as the page came out
      // partly unpainted.
      void fullPage;
      const picture = await inHolder(() => command("GET", "/element/" + frameElement + "/screenshot"));
      fs.writeFileSync(file, Buffer.from(picture, "base64"));
    },
    async requests() {
      const urls = await run(() => performance.getEntriesByType("resource").map((entry) => entry.name), []);
      return { urls, how: ways.requests };
    },
    async close() {
      try {
        await command("DELETE", "");
      } finally {
        stopProcesses();
        fs.rmSync(path.dirname(holder), { recursive: true, force: true });
      }
    },
  };
  async function harvestErrors() {
    try {
      const seen = await run(() => (window.examdrawTestErrors || []).splice(0), []);
      errors.push(...seen);
    } catch (noPage) {}
  }
  const engineWithErrors = finishEngine(engine, errors);
  const take = engineWithErrors.takeErrors;
  engineWithErrors.takeErrors = async () => {
    await harvestErrors();
    return take();
  };
  return engineWithErrors;
}

// A download link's name and bytes, read through the page.
async function readLink(engine, selector) {
  const link = await engine.evaluate((s) => ({ name: document.querySelector(s).download, href: document.querySelector(s).href }), selector);
  return { name: link.name, bytes: await engine.blobBytes(link.href), how: engine.ways.download };
}

// What every engine shares, made of its own methods.
function finishEngine(engine, errors) {
  engine.waitFor = (what, fn, ...args) => poll(what, () => engine.evaluate(fn, ...args));
  engine.blobBytes = async (url) => Buffer.from(await engine.evaluate(readBlobInPage, url), "base64");
  engine.blobSize = (url) => engine.evaluate((u) => window.examdrawTestBlobs[u] ? window.examdrawTestBlobs[u].size : -1, url);
  if (!engine.takeErrors) engine.takeErrors = async () => errors.splice(0);
  return engine;
}

// The engine `name`, started; throws EngineMissing when it is not installed.
async function startEngine(name, options) {
  const reason = missingReason(name);
  if (reason) throw new EngineMissing(reason);
  return name === "webkit" ? startWebKit(options) : startPuppeteer(name, options);
}

module.exports = { EngineMissing, engineNames, missingReason, startEngine, poll };
