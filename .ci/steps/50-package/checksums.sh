#!/usr/bin/env bash
# What a release attaches, in out/packages/: the packages of this version that
# the pieces before made, the page and the site's .zip beside them
# (.ci/lib/page-to-ship.sh), and their SHA256SUMS for whoever downloads them,
# checked as they would check it. A piece of .ci/steps/50-package.sh, run last.
set -euo pipefail
cd "$(dirname "$0")/../../.."
source .ci/lib/package.sh
source .ci/lib/checksums.sh
configure_native
mkdir -p "$out"
ship_page_beside_packages
write_checksums "$out"
problem=$(check_checksums "$out") || fail "$problem"
echo "$out/SHA256SUMS: $(cut -d' ' -f3 "$out/SHA256SUMS" | tr '\n' ' ')"
