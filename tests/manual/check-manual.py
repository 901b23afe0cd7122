#!/usr/bin/env python3
"""Reads the built user manual as a reader's browser and a screen reader would, and holds it to
the product: check-manual.py <manual.html> <texts.tsv> [--tidy <tidy>]

texts.tsv is what tundra-manual read from the product (where a text comes from, a tab, the text):
every one must appear in the manual exactly, HTML-escaped. The manual must also parse without
an error or a warning under tidy, be self-contained (every picture and typeface a data: URI that decodes, each
picture a valid PNG), reach every #anchor it links to, and give screen readers what they need:
a language, headings h1 to h3 that never skip a level, a text alternative on every picture and
a scope on every table heading. Prints every fault and exits 1 when there is any."""

import base64
import html
import html.parser
import re
import struct
import subprocess
import sys
import zlib


def png_fault(data):
    """Why the bytes are not a whole, valid PNG picture; None when they are."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return "no PNG signature"
    at, chunks, pixels = 8, [], b""
    width = height = 0
    while at < len(data):
        if at + 12 > len(data):
            return "a chunk is cut short"
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) != crc:
            return "chunk %r is damaged" % kind
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
            if channels is None or depth != 8:
                return "an unexpected pixel format"
        if kind == b"IDAT":
            pixels += body
        chunks.append(kind)
        at += 12 + length
    if not chunks or chunks[0] != b"IHDR" or chunks[-1] != b"IEND":
        return "IHDR or IEND missing"
    if width == 0 or height == 0:
        return "no pixels"
    try:
        raw = zlib.decompress(pixels)
    except zlib.error as e:
        return "its pixels do not decompress: %s" % e
    if len(raw) != height * (1 + width * channels):
        return "%d bytes of pixels for %d x %d" % (len(raw), width, height)
    return None


class Reader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.faults, self.ids, self.links, self.images = [], [], [], []
        self.lang, self.headings, self.texts = None, [], []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.append(a["id"])
        if tag == "html":
            self.lang = a.get("lang")
        if tag in ("h1", "h2", "h3", "h4", "h5", "h6"):
            self.headings.append(int(tag[1]))
        if tag == "a" and a.get("href", "").startswith("#"):
            self.links.append(a["href"][1:])
        if tag == "img":
            self.images.append(a.get("src", ""))
            if not (a.get("alt") or "").strip():
                self.faults.append("a picture without a text alternative: %.60s" % a.get("src", ""))
        if tag == "th" and a.get("scope") not in ("col", "row", "colgroup", "rowgroup"):
            self.faults.append("a table heading without a scope")


def check(manual_path, texts_path, tidy):
    faults = []
    with open(manual_path, encoding="utf-8") as f:
        page = f.read()

    tidied = subprocess.run([tidy, "-errors", "-q", manual_path], capture_output=True, text=True)
    # Warnings too: each is a tag a browser has to guess at (an unclosed span, an empty table).
    if tidied.returncode != 0:
        faults.append("tidy finds faults:\n" + (tidied.stderr + tidied.stdout).strip())

    reader = Reader()
    reader.feed(page)
    reader.close()
    faults += reader.faults

    if not reader.lang:
        faults.append("the page names no language (<html lang>)")
    if not reader.headings or reader.headings[0] != 1 or reader.headings.count(1) != 1:
        faults.append("the page does not open with its one h1")
    for before, after in zip(reader.headings, reader.headings[1:]):
        if after > before + 1:
            faults.append("a heading skips from h%d to h%d" % (before, after))
    if max(reader.headings, default=0) > 3:
        faults.append("headings below h3")

    duplicates = {i for i in reader.ids if reader.ids.count(i) > 1}
    if duplicates:
        faults.append("ids used twice: " + ", ".join(sorted(duplicates)))
    for target in sorted(set(reader.links) - set(reader.ids)):
        faults.append("a link to #%s, which is nowhere" % target)

    if not reader.images:
        faults.append("no pictures")
    for src in reader.images:
        if not src.startswith("data:image/png;base64,"):
            faults.append("a picture that is not an embedded PNG: %.60s" % src)
            continue
        why = png_fault(base64.b64decode(src.split(",", 1)[1], validate=True))
        if why:
            faults.append("a picture is not a valid PNG: " + why)

    for url in re.findall(r"url\(([^)]*)\)", page):
        if not url.startswith("data:font/ttf;base64,") or len(base64.b64decode(url.split(",", 1)[1], validate=True)) < 1000:
            faults.append("a typeface that is not embedded whole: %.60s" % url)

    with open(texts_path, encoding="utf-8") as f:
        texts = [line.rstrip("\n").split("\t", 1) for line in f if line.strip()]
    if len(texts) < 50:
        faults.append("only %d texts to look for in %s" % (len(texts), texts_path))
    for where, text in texts:
        if html.escape(text, quote=True).replace("&#x27;", "'") not in page:
            faults.append("missing: %s: %s" % (where, text))

    for fault in faults:
        print(fault)
    print("%s: %d texts, %d pictures, %d links, %d faults" % (manual_path, len(texts), len(reader.images), len(reader.links), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    args = sys.argv[1:]
    tidy = "tidy"
    if "--tidy" in args:
        i = args.index("--tidy")
        tidy = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(check(args[0], args[1], tidy))
