#!/usr/bin/env python3
"""Writes the site (build-wasm/site/, web/make_site.py) as a .zip that two
builds of the same sources write byte for byte alike: the files in name
order under one folder, each with the time of the last commit (or of
SOURCE_DATE_EPOCH, when the environment gives it) in UTC, the same
permissions, and no other field of the machine that wrote them.

  zip_site.py <site folder> <folder name in the zip> <source tree> <output.zip>
"""
import os
import subprocess
import sys
import time
import zipfile


def epoch(source_tree):
    given = os.environ.get("SOURCE_DATE_EPOCH", "")
    if given:
        return int(given)
    try:
        committed = subprocess.run(["git", "-C", source_tree, "log", "-1", "--format=%ct"],
                                   check=True, capture_output=True, text=True).stdout.strip()
        return int(committed)
    except (OSError, subprocess.CalledProcessError, ValueError):
        print("zip_site.py: no git history and no SOURCE_DATE_EPOCH: the .zip takes this build's time "
              "and is not reproducible", file=sys.stderr)
        return int(time.time())


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    site, top, source_tree, output = sys.argv[1:]
    # A zip member's time has a two-second step and starts in 1980.
    stamp = time.gmtime(max(epoch(source_tree), 315532800))[:6]
    names = sorted(name for name in os.listdir(site) if os.path.isfile(os.path.join(site, name)))
    partial = output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in names:
            member = zipfile.ZipInfo(top + "/" + name, date_time=stamp)
            member.create_system = 3
            member.external_attr = 0o100644 << 16
            member.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(site, name), "rb") as handle:
                archive.writestr(member, handle.read(), compresslevel=9)
    os.replace(partial, output)


if __name__ == "__main__":
    main()
