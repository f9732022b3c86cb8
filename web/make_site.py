#!/usr/bin/env python3
"""Makes the site, build-wasm/site/: the page as an app that a phone or a
computer installs from a static web server and opens without the network.

  index.html              the page (examdraw.html as built), with the lines
                          that make it an app put before its </head>: the
                          manifest, the icons, the toolbar's colour
  manifest.webmanifest    web/site/manifest.webmanifest, with the plate's
                          colour of the icon as the theme colour
  service-worker.js       web/site/service-worker.js, with the list of the
                          files it keeps and their version (a hash of their
                          bytes)
  icon-192.png, icon-512.png, icon-maskable-512.png
                          web/site/icon.svg rendered by rsvg-convert; the
                          maskable one is the drawing at three quarters of
                          its size on a full square of the plate's colour

Every address is relative, so the folder works from any folder of a server.

  make_site.py <page.html> <site sources folder> <rsvg-convert> <output folder>
"""
import hashlib
import json
import os
import re
import subprocess
import sys

# The files the service worker keeps, in the order it fetches them; the
# service worker itself is kept by the browser.
PAGE = "index.html"
MANIFEST = "manifest.webmanifest"
ICONS = [
    # name, size of the drawing, size of the picture
    ("icon-192.png", 192, 192),
    ("icon-512.png", 512, 512),
    ("icon-maskable-512.png", 384, 512),
]
KEPT = [PAGE, MANIFEST] + [name for name, _, _ in ICONS]


def plate_colour(svg):
    found = re.search(r'<rect id="plate"[^>]* fill="(#[0-9a-f]{6})"', svg)
    if not found:
        raise SystemExit("the icon has no plate (<rect id=\"plate\" ... fill=\"#rrggbb\">)")
    return found.group(1)


def render_icons(rsvg_convert, svg_path, colour, output):
    for name, drawing, picture in ICONS:
        margin = (picture - drawing) // 2
        command = [rsvg_convert, "-w", str(drawing), "-h", str(drawing)]
        if margin:
            command += ["--page-width", str(picture), "--page-height", str(picture),
                        "--left", str(margin), "--top", str(margin), "-b", colour]
        command += ["-o", os.path.join(output, name), svg_path]
        subprocess.run(command, check=True)


def app_head(colour):
    return ('<link rel="manifest" href="%s">\n'
            '<meta name="theme-color" content="%s">\n'
            '<link rel="icon" type="image/png" sizes="192x192" href="icon-192.png">\n'
            '<link rel="apple-touch-icon" href="icon-192.png">\n') % (MANIFEST, colour)


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    page_path, sources, rsvg_convert, output = sys.argv[1:]
    os.makedirs(output, exist_ok=True)
    with open(os.path.join(sources, "icon.svg"), encoding="utf-8") as handle:
        colour = plate_colour(handle.read())

    with open(page_path, encoding="utf-8") as handle:
        page = handle.read()
    # The first </head> is the head's own: the program's text comes later.
    head_end = page.find("</head>")
    if head_end < 0:
        raise SystemExit(page_path + " has no </head>")
    with open(os.path.join(output, PAGE), "w", encoding="utf-8", newline="") as out:
        out.write(page[:head_end] + app_head(colour) + page[head_end:])

    with open(os.path.join(sources, MANIFEST), encoding="utf-8") as handle:
        manifest = handle.read().replace("@PLATE_COLOUR@", colour)
    json.loads(manifest)
    with open(os.path.join(output, MANIFEST), "w", encoding="utf-8", newline="") as out:
        out.write(manifest)

    render_icons(rsvg_convert, os.path.join(sources, "icon.svg"), colour, output)

    version = hashlib.sha256()
    for name in KEPT:
        with open(os.path.join(output, name), "rb") as handle:
            content = handle.read()
        version.update(name.encode("utf-8") + b"\0" + str(len(content)).encode("ascii") + b"\0" + content)
    with open(os.path.join(sources, "service-worker.js"), encoding="utf-8") as handle:
        worker = handle.read()
    worker = worker.replace("@SITE_VERSION@", version.hexdigest()[:16]).replace("@SITE_FILES@", json.dumps(KEPT))
    with open(os.path.join(output, "service-worker.js"), "w", encoding="utf-8", newline="") as out:
        out.write(worker)


if __name__ == "__main__":
    main()
