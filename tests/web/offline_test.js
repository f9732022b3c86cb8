// The site (build-wasm/site/) as a teacher's phone meets it: served by a
// static web server of the test's own, from a subfolder, in Debian's
// chromium (headless, through puppeteer-core). A first visit of the version
// before this one (the same site with a line added to its page); then the
// server has this version: the open page says that a new one is ready and
// the next start shows it; Chromium's own check finds the app installable;
// then, with the network off and the server gone, the app opens again and
// draws, and the download is checked byte for byte.
//
//   node tests/web/offline_test.js <site folder>
//
// Exit status 0 when every check held; the failed checks are listed. Without
// chromium the test is skipped with its reason, unless CI=true.
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { resultFileChecks } = require("./result_file");

const siteFolder = path.resolve(process.argv[2] || "build-wasm/site");
const browserPath = process.env.EXAMDRAW_CHROMIUM || "/usr/bin/chromium";
// A school's server rarely gives the app a host of its own.
const kSubfolder = "/school/examdraw/";
const kTypes = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
                 ".webmanifest": "application/manifest+json", ".png": "image/png" };

const failures = [];
function check(condition, what) {
  if (!condition) failures.push(what);
  console.log((condition ? "ok   " : "FAIL ") + what);
}

// The result file's checks (result_file.js), each made here.
function checkResultFile(name, bytes, group, n) {
  const { checks, text } = resultFileChecks(name, bytes, group, n);
  for (const [condition, what] of checks) check(condition, what);
  return text;
}

// A static server of the folder `folder` (changed as the test goes) under
// kSubfolder on 127.0.0.1, on a port the system picks; it counts the
// requests it answers.
async function serve(folder) {
  const served = { count: 0 };
  const site = { folder };
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    served.count += 1;
    const wanted = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    let name = wanted.startsWith(kSubfolder) ? wanted.slice(kSubfolder.length) : null;
    if (name === "") name = "index.html";
    const file = name !== null && !name.includes("/") ? path.join(site.folder, name) : null;
    if (!file || !fs.existsSync(file)) {
      response.writeHead(404, { "Content-Type": "text/plain" });
      response.end("not found\n");
      return;
    }
    response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream" });
    response.end(fs.readFileSync(file));
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = "http://127.0.0.1:" + server.address().port + kSubfolder;
  async function stop() {
    for (const socket of sockets) socket.destroy();
    await new Promise((resolve) => server.close(resolve));
  }
  site.address = address;
  site.served = served;
  site.stop = stop;
  return site;
}

async function draw(page, group, count) {
  const runs = Number(await page.evaluate(() => document.body.getAttribute("data-runs"))) || 0;
  await page.click("#group", { clickCount: 3 });
  await page.keyboard.type(group);
  await page.keyboard.press("Enter");  // moves on to the count
  await page.keyboard.type(String(count));
  await page.keyboard.press("Enter");  // runs
  await page.waitForFunction((c) => Number(document.body.getAttribute("data-runs")) >= c, { timeout: 60000 }, runs + 1);
  return page.evaluate(() => window.examdrawLastRun);
}

async function waitForFile(file) {
  for (let i = 0; i < 300 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 100));
  return fs.existsSync(file);
}

// The first visit: the page loads, the service worker keeps the app's files
// and controls the page.
async function firstVisit(page, server) {
  await page.goto(server.address, { waitUntil: "load" });
  await page.waitForSelector("body[data-ready=true]", { timeout: 30000 });
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null, { timeout: 60000 });
  check(true, "the service worker controls the page after the first visit");
  const kept = await page.evaluate(async () => {
    const names = await caches.keys();
    const urls = [];
    for (const name of names) for (const request of await (await caches.open(name)).keys()) urls.push(request.url);
    return { names, urls };
  });
  const siteFiles = ["index.html", "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png"];
  check(kept.names.length === 1 && siteFiles.every((file) => kept.urls.includes(server.address + file)),
        "one cache holds the app's files: " + JSON.stringify(kept));
}

// Chromium's own check of an app that it offers to install, and the manifest
// as it reads it.
async function installable(client, server) {
  const installability = await client.send("Page.getInstallabilityErrors");
  console.log("Page.getInstallabilityErrors: " + JSON.stringify(installability));
  check(installability.installabilityErrors.length === 0,
        "Chromium finds the app installable: " + JSON.stringify(installability.installabilityErrors));
  const manifest = await client.send("Page.getAppManifest");
  check(manifest.errors.length === 0 && manifest.url === server.address + "manifest.webmanifest",
        "the manifest is read without error from " + manifest.url + ": " + JSON.stringify(manifest.errors));
}

// Without the network: the page again, from the service worker, and a draw.
async function offlineStart(page, server, downloads) {
  await page.setOfflineMode(true);
  await server.stop();
  const refused = await fetch(server.address).then(() => false, () => true);
  check(refused, "the server is gone: a request to it fails");
  const served = server.served.count;
  const response = await page.reload({ waitUntil: "load" }).catch(() => null);
  const fromWorker = response !== null && response.fromServiceWorker();
  check(fromWorker, "offline, the page comes from the service worker");
  if (!fromWorker) return;
  await page.waitForSelector("body[data-ready=true]", { timeout: 30000 });
  const run = await draw(page, "MI11", 30);
  check(run.status === 0, "offline, MI11 N=30 ends with status 0: " + run.status);
  await page.click("#download");
  const name = "Numere de ordine - Grupa MI11  .rez";
  const file = path.join(downloads, name);
  check(await waitForFile(file), "offline, the download arrives as " + JSON.stringify(name) + " (" + fs.readdirSync(downloads).join(", ") + ")");
  if (fs.existsSync(file)) checkResultFile(name, fs.readFileSync(file), "MI11", 30);
  check(server.served.count === served, "no request reached the server after it stopped");
  await page.setOfflineMode(false);
}

// The version before this one: the built site with a mark in the page's head
// and another version in the service worker, in a folder of its own.
const kOlderMark = '<meta name="examdraw-test" content="the older version">';
function isOlder(page) {
  return page.evaluate(() => document.querySelector('meta[name="examdraw-test"]') !== null);
}
function olderVersion() {
  const older = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-site-older-"));
  for (const name of fs.readdirSync(siteFolder)) fs.copyFileSync(path.join(siteFolder, name), path.join(older, name));
  const index = path.join(older, "index.html");
  fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("</head>", kOlderMark + "</head>"));
  const worker = path.join(older, "service-worker.js");
  const text = fs.readFileSync(worker, "utf8");
  const version = /const kVersion = "[0-9a-f]+";/.exec(text);
  check(version !== null, "the service worker names its version");
  fs.writeFileSync(worker, text.replace(/const kVersion = "([0-9a-f]+)";/, 'const kVersion = "older-$1";'));
  return older;
}

// The server now has this version: at its next start the page, still the
// older one, says that a new one is ready; the start after it is the new one,
// and the older files are no longer kept.
async function update(page, server) {
  check(await isOlder(page), "the first visit shows the older version");
  server.folder = siteFolder;
  await page.reload({ waitUntil: "load" });
  check(await isOlder(page), "the start after the server's update still shows the kept, older page");
  await page.waitForSelector("#update-ready", { visible: true, timeout: 60000 });
  const note = await page.$eval("#update-ready", (e) => e.textContent);
  check(/versiune nouă/.test(note), "the page says that a new version is ready: " + JSON.stringify(note));
  await page.click("#lang-en");
  const english = await page.$eval("#update-ready", (e) => e.textContent);
  check(/new version/.test(english), "in English too: " + JSON.stringify(english));
  await page.click("#lang-ro");
  await page.reload({ waitUntil: "load" });
  await page.waitForSelector("body[data-ready=true]", { timeout: 30000 });
  check(!(await isOlder(page)), "the next start shows the new version");
  check(await page.$("#update-ready") === null, "and no note of an update");
  const names = await page.evaluate(() => caches.keys());
  check(names.length === 1 && !/older-/.test(names[0]), "only the new version's files are kept: " + JSON.stringify(names));
}

async function main() {
  if (!fs.existsSync(browserPath)) {
    if (process.env.CI === "true") {
      console.log("FAIL " + browserPath + " is missing (apt-get install chromium); CI=true: nothing may be skipped");
      process.exit(1);
    }
    console.log("SKIP the offline start: " + browserPath + " is missing (apt-get install chromium)");
    return;
  }
  check(fs.existsSync(path.join(siteFolder, "index.html")), "the site is built: " + siteFolder);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-chromium-"));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "examdraw-downloads-"));
  const older = olderVersion();
  const server = await serve(older);
  const browser = await puppeteer.launch({
    executablePath: browserPath,
    headless: "new",
    userDataDir: profile,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  try {
    const page = await browser.newPage();
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(String(error)));
    const client = await page.target().createCDPSession();
    await client.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    console.log("serving " + siteFolder + " at " + server.address);
    await firstVisit(page, server);
    await update(page, server);
    await installable(client, server);
    await offlineStart(page, server, downloads);
    check(pageErrors.length === 0, "no script error: " + pageErrors.join("; "));
  } finally {
    await browser.close();
    await server.stop().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
    fs.rmSync(older, { recursive: true, force: true });
  }
  if (failures.length) {
    console.log(failures.length + " check(s) failed:\n  " + failures.join("\n  "));
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
