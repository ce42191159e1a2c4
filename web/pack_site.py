#!/usr/bin/env python3
"""Finishes the web page's folder after each build (make web).

Usage: pack_site.py SITE_FOLDER

- The service worker (sw.js) is stamped with the build's version (a hash of
  the other files) and the list of files it keeps for use without a network,
  so that every new build is a new worker with a cache of its own.
- Every file that compresses gets its precompressed forms beside it: NAME.gz
  (gzip -9) always, NAME.br (brotli -q 11) when Debian's brotli is installed.
  web/serve.py hands them out, as static servers do (nginx gzip_static and
  brotli_static, Apache's rewrite rules; see the README).
"""
import gzip
import hashlib
import os
import re
import shutil
import subprocess
import sys

WORKER = "sw.js"
COMPRESSED = (".gz", ".br")
# What is worth compressing; pictures in their own formats are not.
TEXT_AND_CODE = (".html", ".js", ".css", ".json", ".svg", ".wasm", ".data", ".txt")


def site_files(site):
    return sorted(n for n in os.listdir(site)
                  if os.path.isfile(os.path.join(site, n)) and not n.endswith(COMPRESSED))


def stamp_worker(site, names):
    path = os.path.join(site, WORKER)
    if not os.path.exists(path):
        return
    digest = hashlib.sha256()
    kept = [n for n in names if n != WORKER]
    for name in kept:
        with open(os.path.join(site, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read() + b"\0")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    files = ", ".join(repr(n) for n in ["./", *kept])
    new = re.sub(r"^const VERSION = .*;$", f"const VERSION = '{digest.hexdigest()[:16]}';", text,
                 count=1, flags=re.M)
    new = re.sub(r"^const FILES = \[.*\];$", f"const FILES = [{files}];", new, count=1, flags=re.M)
    if new != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(new)


def fresh(out, src):
    return os.path.exists(out) and os.path.getmtime(out) >= os.path.getmtime(src)


def compress(site, name, brotli):
    src = os.path.join(site, name)
    with open(src, "rb") as f:
        data = f.read()
    variants = {".gz": lambda out: open(out, "wb").write(gzip.compress(data, 9, mtime=0))}
    if brotli:
        variants[".br"] = lambda out: subprocess.run([brotli, "-q", "11", "-f", "-o", out, src],
                                                     check=True)
    for ext, write in variants.items():
        out = src + ext
        if fresh(out, src):
            continue
        write(out)
        if os.path.getsize(out) >= len(data):  # no smaller: the plain file is served
            os.remove(out)
    if not brotli and os.path.exists(src + ".br"):
        os.remove(src + ".br")  # left by a build that had brotli; it may be stale


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    site = sys.argv[1]
    names = site_files(site)
    stamp_worker(site, names)
    brotli = shutil.which("brotli")
    for name in names:
        if name.endswith(TEXT_AND_CODE):
            compress(site, name, brotli)


if __name__ == "__main__":
    main()
