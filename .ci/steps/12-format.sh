#!/usr/bin/env bash
# Every C++ source and header of src/, tests/, tools/, bench/ and fuzz/ is formatted
# as the checked-in .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/../.."
dirs=()
for dir in src tests tools bench fuzz; do
  [ -d "$dir" ] && dirs+=("$dir")
done
find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name '*.hpp' \) \
  -print0 | sort -z | xargs -0 -r clang-format --dry-run --Werror
echo "12-format: clean"
