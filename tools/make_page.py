#!/usr/bin/env python3
"""Makes the page, one file that needs nothing else: the template with the
style, the window's description (JSON), the interface's font (as data), the
logo's pictures (at ratio 1 its pixels as lossless WebP, above its outlines
as SVG, both made by the build), the module (gzip, as base64), and its
loader and the page's script as one (minified, as the style is) put in
place.
   make_page.py OUT TEMPLATE STYLE CORE SCRIPT FONT LOGO_PIXELS_INC LOGO_OUTLINES_SVG MODULE DESCRIPTION
                CWEBP DWEBP ESBUILD"""
import base64
import gzip
import json
import os
import re
import subprocess
import sys
import tempfile

(out, template, style, core, script, font, logo_pixels, logo_outlines, module, description, cwebp, dwebp,
 esbuild) = sys.argv[1:14]


def webp(width, height, argb, cwebp, dwebp):
    """A lossless WebP of opaque ARGB words, row by row (a third smaller than
    PNG here), checked to decode to the same pixels."""
    rgb = bytearray()
    for word in argb:
        rgb += bytes(((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF))
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb)
    with tempfile.TemporaryDirectory() as folder:
        source, picture, decoded = (os.path.join(folder, name) for name in ("in.ppm", "out.webp", "back.ppm"))
        with open(source, "wb") as f:
            f.write(ppm)
        subprocess.run([cwebp, "-quiet", "-lossless", "-z", "9", "-exact", source, "-o", picture], check=True)
        subprocess.run([dwebp, "-quiet", picture, "-ppm", "-o", decoded], check=True)
        with open(decoded, "rb") as f:
            if f.read() != ppm:
                sys.exit("make_page: the logo's WebP does not decode to its pixels")
        with open(picture, "rb") as f:
            return f.read()


def logo(path, outlines, cwebp, dwebp):
    """The logo's sources, each once: the pixels at ratio 1 as WebP, and the
    SVG with its texts as outlines, which the browser draws sharp at any
    density above. Then its pictures from the build's pixel table: for each,
    the ratio it is made for, its size and its source."""
    text = open(path, encoding="ascii").read()
    arrays = {name: [int(w, 16) for w in re.findall(r"0x([0-9a-f]+)u", body)]
              for name, body in re.findall(r"kPixels(\d+)\[\] = \{(.*?)\};", text, re.S)}
    # A data address: "#" would end it and "%" begins an escape.
    sources = ["data:image/svg+xml," + read(outlines).replace("%", "%25").replace("#", "%23").replace("\n", "")]
    pictures = []
    for pixel_ratio, width, height, alpha, name in re.findall(
            r"\{([0-9.]+), (\d+), (\d+), (true|false), kPixels(\d+)\}", text):
        if alpha == "true":
            sys.exit("make_page: the logo is opaque; a picture with alpha is not written")
        source = 0
        if float(pixel_ratio) == 1:
            data = webp(int(width), int(height), arrays[name], cwebp, dwebp)
            sources.append("data:image/webp;base64," + base64.b64encode(data).decode("ascii"))
            source = len(sources) - 1
        pictures.append({"pixelRatio": float(pixel_ratio), "width": int(width), "height": int(height),
                         "source": source})
    return {"sources": sources, "pictures": pictures}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def base64_of(path):
    with open(path, "rb") as f:
        return base64.b64encode(f.read()).decode("ascii")


def gzip_base64_of(path):
    with open(path, "rb") as f:
        return base64.b64encode(gzip.compress(f.read(), 9, mtime=0)).decode("ascii")


def minified(text, loader):
    """The script or the style sheet without its comments and spaces: the
    page's sources in web/ are the ones to read."""
    return subprocess.run([esbuild, "--minify", f"--loader={loader}", "--log-level=warning"], input=text,
                          stdout=subprocess.PIPE, check=True, text=True).stdout.strip()


# Each part once, in the template's order: a part's own text is never
# searched for the next placeholder.
done, rest = "", read(template)
for placeholder, text in (("/*STYLE*/", minified(read(style), "css")),
                          ("/*FORM*/", json.dumps(json.loads(read(description)), ensure_ascii=False,
                                                  separators=(",", ":"))),
                          ("/*FONT*/", base64_of(font)),
                          ("/*LOGOS*/", json.dumps(logo(logo_pixels, logo_outlines, cwebp, dwebp))),
                          ("/*MODULE*/", gzip_base64_of(module)),
                          ("/*SCRIPT*/", minified(read(core) + read(script), "js"))):
    head, sep, rest = rest.partition(placeholder)
    if not sep:
        sys.exit(f"make_page: {placeholder} is not in {template} after the parts before it")
    done += head + text.replace("</script", "<\\/script")
page = done + rest
with open(out, "w", encoding="utf-8") as f:
    f.write("<!-- Made by tools/make_page.py from web/: edit those files, not this one. -->\n")
    f.write(page)
