#!/usr/bin/env bash
# The documents the packages ship: the manual page, as configured with the
# version, lints clean; both teacher's guides help with every error a teacher
# can meet; the README and the guides name the project's pages and the
# command that builds the packages. A piece of .ci/steps/50-package.sh.
set -euo pipefail
cd "$(dirname "$0")/../../.."
source .ci/lib/package.sh
configure_native

# --- The manual page.
page=$build/man/examdraw.1
grep -q "^\.TH EXAMDRAW 1 .*\"examdraw $version\"" "$page" || fail "$page does not carry version $version"
groff_lint=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed on $page"
[ -z "$groff_lint" ] || fail "groff warnings on $page:"$'\n'"$groff_lint"
if command -v mandoc >/dev/null; then
  mandoc_lint=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc warnings on $page:"$'\n'"$mandoc_lint"
  [ -z "$mandoc_lint" ] || fail "mandoc warnings on $page:"$'\n'"$mandoc_lint"
else
  echo "NOTE: mandoc not installed, the page was linted with groff only"
fi
echo "manual page lints clean"

# --- The teacher's guide, in a language, must help with every error a teacher
# can meet: one paragraph per error number, starting with the word given and
# the language's opening quote.
check_guide_errors() {
  local guide=$1 word=$2 quote=$3 number
  for number in 24 9 28 29 30 38 39 41 42 43 47 59 64 179 200; do
    grep -q "^$word $number, $quote" "$guide" || fail "$guide has no help for error $number ($word $number, $quote...)"
  done
}
check_guide_errors docs/ghid-profesor.md Eroarea „
check_guide_errors docs/teacher-guide.md Error \"

# --- The project's pages come from its home page in CMakeLists.txt; the
# README and the guides must name the same ones, and the command that builds
# the packages.
for doc in README.md docs/ghid-profesor.md docs/teacher-guide.md; do
  grep -qF "$homepage/releases" "$doc" || fail "$doc does not name the release page $homepage/releases"
  grep -qF 'bash .ci/steps/50-package.sh' "$doc" || fail "$doc does not name the command that builds the packages"
done
for doc in docs/ghid-profesor.md docs/teacher-guide.md; do
  grep -qF "$homepage/issues" "$doc" || fail "$doc does not name the issue tracker $homepage/issues"
done
