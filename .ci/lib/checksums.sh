# Sourced by the package step's checksums piece (.ci/steps/50-package/checksums.sh)
# and by its test (tests/packaging/checksums_test.sh): the SHA256SUMS that a
# release attaches beside its files, written and then checked as whoever
# downloads them checks it.
# write_checksums needs `version` and `shipped_page` of the step.

# Writes <folder>/SHA256SUMS: the packages of this version, the Windows
# .zip, and the page and the site's .zip (shipped_page).
write_checksums() {
  (cd "$1" && shopt -s nullglob && sha256sum -- examdraw_"$version"_*.deb examdraw-"$version"-win*.zip $shipped_page >SHA256SUMS)
}

# The files a release attaches: everything the package step left in the
# folder but SHA256SUMS itself. A file the step adds there is shipped, and so
# must be summed; nothing else names the shipped files.
shipped_files() {
  find "$1" -mindepth 1 -maxdepth 1 ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort
}

# Checks <folder>/SHA256SUMS: every line a SHA-256 and a name, every sum
# right (sha256sum -c), and the names exactly the shipped files, each once.
# Prints what is wrong and fails; prints nothing and succeeds otherwise.
check_checksums() {
  local folder=$1 sums=$1/SHA256SUMS listed shipped
  if [ ! -s "$sums" ]; then
    echo "no SHA256SUMS in $folder, or an empty one"
    return 1
  fi
  if grep -Ev '^[0-9a-f]{64}  [^/]+$' "$sums" >/dev/null; then
    echo "SHA256SUMS has lines that are not a SHA-256, two blanks and a file name of the folder:"
    grep -Ev '^[0-9a-f]{64}  [^/]+$' "$sums"
    return 1
  fi
  listed=$(cut -c67- "$sums" | LC_ALL=C sort)
  shipped=$(shipped_files "$folder")
  if [ "$listed" != "$shipped" ]; then
    echo "SHA256SUMS does not list exactly the files in $folder:"
    diff <(echo "$listed") <(echo "$shipped") | sed -n 's/^< /  listed, not shipped (or twice): /p; s/^> /  shipped, not listed: /p'
    return 1
  fi
  # Standard input closed: a line naming "-" cannot be checked against it.
  if ! (cd "$folder" && sha256sum --strict --quiet -c SHA256SUMS </dev/null); then
    echo "sha256sum -c SHA256SUMS failed in $folder"
    return 1
  fi
}
