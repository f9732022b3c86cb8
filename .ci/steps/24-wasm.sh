#!/usr/bin/env bash
# The WebAssembly build: the `wasm` preset makes build-wasm/examdraw.js (the
# console program for node), build-wasm/examdraw.html (the page) and
# build-wasm/site/ (the page as an installable app, and its .zip); the
# e2e suite runs against the node program (node.* tests), and the page test
# (tests/web/page_test.js) makes every check in three engines: Debian's
# chromium and firefox-esr, driven by puppeteer-core from the npm registry
# (pinned by tests/web/package-lock.json), and WebKitGTK's MiniBrowser,
# driven by WebKitWebDriver in an Xvfb display. With CI=true a missing
# engine fails the test. The site's start without the network is tested in
# chromium (tests/web/offline_test.js).
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$(date +%s)

# npm: Debian's package, unless a node of another origin brought its own
# (NodeSource's nodejs conflicts with Debian's npm).
if ! command -v npm >/dev/null; then
  apt-get install -y -qq --no-install-recommends npm >/dev/null
fi
# The page's three engines (.ci/run installs them too).
if [ ! -x /usr/bin/chromium ] || [ ! -x /usr/bin/firefox-esr ] || [ ! -x /usr/bin/WebKitWebDriver ] || [ ! -x /usr/bin/Xvfb ]; then
  apt-get install -y -qq --no-install-recommends chromium firefox-esr webkit2gtk-driver xvfb xauth >/dev/null
fi

cmake --preset wasm
cmake --build --preset wasm
for built in build-wasm/examdraw.js build-wasm/examdraw.html build-wasm/site/index.html build-wasm/examdraw-*-web.zip; do
  [ -s "$built" ] || { echo "24-wasm: $built was not made" >&2; exit 1; }
done

# The e2e suite against the node program, beside the native build's tests.
cmake -S . -B build -DEXAMDRAW_BUILD_TESTS=ON -DEXAMDRAW_NODE_PROGRAM="$PWD/build-wasm/examdraw.js" >/dev/null
cmake --build build -j4 --target examdraw_e2e_tests
ctest --test-dir build -L node --output-on-failure --no-tests=error -j4

# The page in the browsers. The puppeteer-core download of a browser is off:
# the test drives the browsers Debian installed.
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
mkdir -p build-wasm/page-test
page_started=$(date +%s)
node tests/web/page_test.js build-wasm/examdraw.html build-wasm/page-test
echo "24-wasm: the page test in $(( $(date +%s) - page_started )) s"
# The site: served from a local server, installable, then opened and used
# with the network off.
node tests/web/offline_test.js build-wasm/site

echo "24-wasm: done in $(( $(date +%s) - started )) s"
