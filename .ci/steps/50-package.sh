#!/usr/bin/env bash
# Packaging, in pieces run in this order (.ci/steps/50-package/, each a script
# that can also be run alone once those before it have run):
#   documents.sh  the manual page lints clean, the guides help with every
#                 error and name the project's pages
#   linux.sh      the install tree, the Debian package (installed into a
#                 scratch root and run) and the arm64 package
#   windows.sh    the 32-bit Windows .zip, holding the executable that
#                 21-win32-vm.sh tested
#   checksums.sh  the page and the site's .zip beside the packages, and
#                 SHA256SUMS
# Both packages hold the guide with its pictures as one web page,
# Ghid-profesor.html, which Chromium, where it is installed, renders with
# every picture loaded and every sentence of both guides shown
# (.ci/lib/guide-page.sh).
# The packages and their SHA256SUMS are left in out/packages/.
#   EXAMDRAW_PACKAGE_BUILD  native build dir (default build-package)
#   EXAMDRAW_WIN32_BUILD    32-bit Windows cross build dir (default build-win32)
set -euo pipefail
cd "$(dirname "$0")/../.."

for piece in documents linux windows checksums; do
  bash ".ci/steps/50-package/$piece.sh"
done
