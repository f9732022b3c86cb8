# Sourced by .ci/lib/package.sh for the package step's pieces: the page,
# build-wasm/examdraw.html, and the site, build-wasm/site/ (both made by
# 24-wasm.sh), in the packages; beside them the page and the site's .zip,
# build-wasm/examdraw-<version>-web.zip, each with its line in SHA256SUMS.
# Sets web_page and web_site (empty when there is no page to ship) and
# shipped_page (the names in $out to sum); needs fail, out and version of the
# step.

web_page=$PWD/build-wasm/examdraw.html
web_site=$PWD/build-wasm/site
shipped_page=
if [ ! -s "$web_page" ]; then
  [ "${CI:-}" != true ] || fail "$web_page is missing: 24-wasm.sh makes it (apt-get install emscripten nodejs librsvg2-bin)"
  echo "NOTE: $web_page is missing (cmake --preset wasm && cmake --build --preset wasm): the packages are made without the page"
  web_page=
  web_site=
elif [ ! -s "$web_site/index.html" ]; then
  fail "$web_site is not made beside $web_page: build the wasm preset again"
fi

# The site's files, one name a line.
site_files() {
  (cd "$web_site" && find . -type f -printf '%P\n' | sort)
}

# Copies the page beside the packages, as the release attaches it; an older
# copy is removed first, so that a page not shipped now has no sum.
ship_page_beside_packages() {
  local web_zip=examdraw-$version-web.zip
  rm -f "$out/examdraw.html" "$out/$web_zip"
  [ -n "$web_page" ] || return 0
  cp "$web_page" "$out/examdraw.html"
  check_site_zip "$PWD/build-wasm/$web_zip"
  cp "build-wasm/$web_zip" "$out/$web_zip"
  shipped_page="examdraw.html $web_zip"
}

# The site's .zip holds the site's files, the very bytes built, under one
# folder, examdraw/, in name order.
check_site_zip() {
  local zip=$1 unpacked listed
  [ -s "$zip" ] || fail "$zip is missing: the wasm preset's build makes it"
  listed=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
  [ "$listed" = "$(site_files | sed 's|^|examdraw/|')" ] || fail "$zip holds: $(tr '\n' ' ' <<<"$listed")"
  unpacked=$(mktemp -d)
  (cd "$unpacked" && cmake -E tar xf "$zip")
  diff -r "$unpacked/examdraw" "$web_site" >/dev/null || fail "the files of $zip are not those of $web_site"
  rm -rf "$unpacked"
  echo "$zip holds the site: $(site_files | tr '\n' ' ')"
}

# The .deb holds the page under /usr/share/examdraw/ and the site under
# /usr/share/examdraw/site/, the very bytes built.
check_page_in_deb() {
  [ -n "$web_page" ] || return 0
  grep -q ' \./usr/share/examdraw/examdraw\.html$' <<<"$1" || fail "package lacks /usr/share/examdraw/examdraw.html"
  local unpacked
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked"
  cmp -s "$unpacked/usr/share/examdraw/examdraw.html" "$web_page" || fail "the package's examdraw.html is not $web_page"
  diff -r "$unpacked/usr/share/examdraw/site" "$web_site" >/dev/null || fail "the package's /usr/share/examdraw/site/ is not $web_site"
  rm -rf "$unpacked"
  echo "the package holds the page as /usr/share/examdraw/examdraw.html and the site under /usr/share/examdraw/site/"
}
