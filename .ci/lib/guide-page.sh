# Sourced by the pieces of the package step that unpack a package: the guide
# as a web page, Ghid-profesor.html, holds every picture of the guides
# embedded, so that the page is the one file a teacher needs; where Chromium
# is installed, it renders the page and every picture must load, and every
# sentence of both guides must show. Needs fail and scratch of the step.

pictures=$(cat docs/ghid-profesor.md docs/teacher-guide.md | grep -c '^!\[.*\](pictures/.*\.png)$' || true)
[ "$pictures" -gt 0 ] || fail "the guides show no pictures"

check_guide_page() {
  local page=$1 sources
  sources=$(grep -o '<img src="[^"]\{0,30\}' "$page" | sed 's/<img src="//') || true
  [ "$(grep -c . <<<"$sources")" -eq "$pictures" ] || fail "$page has $(grep -c . <<<"$sources") pictures, the guides $pictures"
  ! grep -v '^data:image/png;base64,' <<<"$sources" || fail "$page links a picture instead of holding it"
  local chromium
  chromium=$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)
  if [ -z "$chromium" ]; then
    [ "${CI:-}" != true ] || fail "chromium is not installed: the guide's web page was not rendered (apt-get install chromium)"
    echo "NOTE: chromium is not installed: the guide's web page was not rendered (apt-get install chromium)"
    return
  fi
  # The page as it is, with a script after it that counts the pictures that
  # the browser has loaded and decoded, and copies out the text it shows.
  mkdir -p "$scratch/page"
  { cat "$page"; echo '<script>addEventListener("load", () => { const all = [...document.images];
    document.body.dataset.pictures = all.length + " " + all.filter(i => i.complete && i.naturalWidth > 0).length;
    const text = document.createElement("pre"); text.id = "visible-text"; text.textContent = document.body.innerText;
    document.body.append(text); });</script>'; } \
    >"$scratch/page/guide.html"
  local dom
  dom=$(timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$scratch/page/profile" --virtual-time-budget=10000 --dump-dom \
    "file://$scratch/page/guide.html" 2>"$scratch/page/chromium.err") || fail "chromium failed on $page: $(tail -5 "$scratch/page/chromium.err")"
  grep -q "data-pictures=\"$pictures $pictures\"" <<<"$dom" \
    || fail "chromium loaded not all $pictures pictures of $page: $(grep -o 'data-pictures="[^"]*"' <<<"$dom" || echo 'the page did not load')"
  echo "chromium renders $(basename "$page") with all $pictures pictures loaded"
  # Every sentence of both guides, as they write it, in the text it shows.
  python3 tests/packaging/guide_page_text.py <(cat <<<"$dom") docs/ghid-profesor.md docs/teacher-guide.md \
    || fail "$page loses text of the guides"
  echo "$(basename "$page") shows every sentence of both guides"
}
