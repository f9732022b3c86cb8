# Sourced by .ci/lib/package.sh for the package step's pieces: the page,
# build-wasm/examdraw.html (made by 23-wasm.sh), in the packages and beside
# them with its line in SHA256SUMS.
# Sets web_page (empty when there is no page to ship) and shipped_page (the
# name in $out to sum); needs fail, out and version of the step.

web_page=$PWD/build-wasm/examdraw.html
shipped_page=
if [ ! -s "$web_page" ]; then
  [ "${CI:-}" != true ] || fail "$web_page is missing: 23-wasm.sh makes it (apt-get install emscripten nodejs)"
  echo "NOTE: $web_page is missing (cmake --preset wasm && cmake --build --preset wasm): the packages are made without the page"
  web_page=
fi

# Copies the page beside the packages, as the release attaches it; an older
# copy is removed first, so that a page not shipped now has no sum.
ship_page_beside_packages() {
  rm -f "$out/examdraw.html"
  [ -n "$web_page" ] || return 0
  cp "$web_page" "$out/examdraw.html"
  shipped_page=examdraw.html
}

# The .deb holds the page under /usr/share/examdraw/, the very bytes built.
check_page_in_deb() {
  [ -n "$web_page" ] || return 0
  grep -q ' \./usr/share/examdraw/examdraw\.html$' <<<"$1" || fail "package lacks /usr/share/examdraw/examdraw.html"
  local unpacked
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked"
  cmp -s "$unpacked/usr/share/examdraw/examdraw.html" "$web_page" || fail "the package's examdraw.html is not $web_page"
  rm -rf "$unpacked"
  echo "the package holds the page as /usr/share/examdraw/examdraw.html"
}
