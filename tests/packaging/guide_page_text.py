#!/usr/bin/env python3
"""The guide's web page must show every word of the guides it is made from:
every sentence of each Markdown guide must appear in the text the browser
shows, with its backslashes (C:\\Program Files, \\NUL) and with every blank
of a file name ("b   .rez"), and no wrapped line may have become a list
item of its own.

    guide_page_text.py VISIBLE_TEXT GUIDE...

VISIBLE_TEXT is the page as Chromium dumps it after a script of the package
step has copied the page's visible text (document.body.innerText) into an
element <pre id="visible-text"> at its end.
"""

import html
import re
import sys

MARKER = '<pre id="visible-text">'


def visible_text(dump):
    start = dump.find(MARKER)
    if start < 0:
        sys.exit("guide_page_text: the page's visible text was not copied out")
    end = dump.index("</pre>", start)
    return html.unescape(dump[start + len(MARKER):end])


def flowed(text):
    # Where a line ends, any blanks around it are one blank, as a browser
    # flows a paragraph; blanks inside a line are kept as they are.
    text = text.replace("\u00a0", " ")
    return re.sub(r"[ \t]*\n[ \t\n]*", " ", text).strip()


def guide_text(guide):
    """The guide's text as the page should show it: no heading or list
    marks, a picture shown by its caption."""
    lines = []
    for line in guide.splitlines():
        picture = re.fullmatch(r"!\[(.*)\]\(.*\)", line)
        if picture:
            line = picture.group(1)
        # Only a mark at the start of a line is Markdown's: an indented "- "
        # is a wrapped line of text, and must stay text.
        line = re.sub(r"^#+ ", "", line)
        line = re.sub(r"^- ", "", line)
        lines.append(line)
    return flowed("\n".join(lines))


def sentences(text):
    return [s for s in re.split(r"(?<=[.!?:;])\s+", text) if s]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as dump:
        page = flowed(visible_text(dump.read()))
    missing = []
    for name in sys.argv[2:]:
        with open(name, encoding="utf-8") as guide:
            for sentence in sentences(guide_text(guide.read())):
                if sentence not in page:
                    missing.append(f"{name}: {sentence}")
    if missing:
        print("the page does not show these sentences as the guides write them:")
        print("\n".join(missing))
        sys.exit(1)


main()
