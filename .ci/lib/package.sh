# Sourced by the pieces of the package step (.ci/steps/50-package/*.sh, run
# in order by .ci/steps/50-package.sh), from the top of the source tree: the
# folders they share, their failure, and the native configuration that gives
# the packages their version and home page. Not a step of its own: .ci/run
# runs .ci/steps/*.sh only.
#   EXAMDRAW_PACKAGE_BUILD  native build dir (default build-package)
#   EXAMDRAW_WIN32_BUILD    32-bit Windows cross build dir (default build-win32)
export LC_ALL=C

build=${EXAMDRAW_PACKAGE_BUILD:-build-package}
win32=${EXAMDRAW_WIN32_BUILD:-build-win32}
out=out/packages
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "50-package: FAILED: $*" >&2
  exit 1
}

# The page, made by 24-wasm.sh, ships in both packages and beside them.
source .ci/lib/page-to-ship.sh

# The documents a teacher and a packager look for, in both install trees.
docs="ghid-profesor.md teacher-guide.md Ghid-profesor.html LICENSE copyright README.md"

# Configures the native build (the tests are run by the README's command;
# here only the program is needed) and reads the project's version and home
# page from it.
configure_native() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DEXAMDRAW_BUILD_TESTS=OFF -DEXAMDRAW_BUILD_BENCHMARKS=OFF -DEXAMDRAW_PAGE="$web_page" \
    -DEXAMDRAW_SITE="$web_site" >/dev/null
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  [ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
  homepage=$(sed -n 's/^CMAKE_PROJECT_HOMEPAGE_URL:STATIC=//p' "$build/CMakeCache.txt")
  [ -n "$homepage" ] || fail "no project home page in $build/CMakeCache.txt"
}
