#!/usr/bin/env python3
"""Makes the page, one file that needs nothing else: the template with the
style, the interface's font (as data), the window's description (JSON), the
logo's pictures (PNG data, from the pixels the build renders for every
density), the module (base64), its loader and the page's script put in place.
   make_page.py OUT TEMPLATE STYLE CORE SCRIPT FONT LOGO_PIXELS_INC MODULE DESCRIPTION"""
import base64
import json
import re
import struct
import sys
import zlib

out, template, style, core, script, font, logo_pixels, module, description = sys.argv[1:10]


def png(width, height, argb):
    """An RGB PNG of opaque ARGB words, row by row."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for word in argb[y * width:(y + 1) * width]:
            rows += bytes(((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def logos(path):
    """The logo's pictures from the build's pixel table: for each, the ratio
    it is made for, its size and its PNG as data."""
    text = open(path, encoding="ascii").read()
    arrays = {name: [int(w, 16) for w in re.findall(r"0x([0-9a-f]+)u", body)]
              for name, body in re.findall(r"kPixels(\d+)\[\] = \{(.*?)\};", text, re.S)}
    pictures = []
    for pixel_ratio, width, height, alpha, name in re.findall(
            r"\{([0-9.]+), (\d+), (\d+), (true|false), kPixels(\d+)\}", text):
        if alpha == "true":
            sys.exit("make_page: the logo is opaque; a picture with alpha is not written")
        data = png(int(width), int(height), arrays[name])
        pictures.append({"pixelRatio": float(pixel_ratio), "width": int(width), "height": int(height),
                         "src": "data:image/png;base64," + base64.b64encode(data).decode("ascii")})
    return pictures


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def base64_of(path):
    with open(path, "rb") as f:
        return base64.b64encode(f.read()).decode("ascii")


# Each part once, in the template's order: a part's own text is never
# searched for the next placeholder.
done, rest = "", read(template)
for placeholder, text in (("/*STYLE*/", read(style).replace("/*FONT*/", base64_of(font))),
                          ("/*FORM*/", json.dumps(json.loads(read(description)), ensure_ascii=False)),
                          ("/*LOGOS*/", json.dumps(logos(logo_pixels))),
                          ("/*MODULE*/", base64_of(module)),
                          ("/*CORE*/", read(core)),
                          ("/*SCRIPT*/", read(script))):
    head, sep, rest = rest.partition(placeholder)
    if not sep:
        sys.exit(f"make_page: {placeholder} is not in {template} after the parts before it")
    done += head + text.replace("</script", "<\\/script")
page = done + rest
with open(out, "w", encoding="utf-8") as f:
    f.write("<!-- Made by tools/make_page.py from web/: edit those files, not this one. -->\n")
    f.write(page)
