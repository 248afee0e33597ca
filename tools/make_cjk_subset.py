#!/usr/bin/python3
"""Writes resources/fonts/velmora-cjk.ttf: the Chinese characters of the
texts the window draws (the controls' captions and the messages), cut from
WenQuanYi Micro Hei and renamed "Velmora CJK". The window draws its fixed
texts with it, so the large system CJK font is opened only when a user's own
text needs it. Screen-reader texts are never drawn and are left out.

Needs Debian's python3-fonttools and fonts-wqy-microhei. Run it again after
changing a Chinese text; --check (which needs neither) says whether the
font holds exactly the characters the texts need."""
import os
import re
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
OUT = os.path.join(ROOT, "resources", "fonts", "velmora-cjk.ttf")
FAMILY = "Velmora CJK"

WIDE = re.compile("[\u2e80-\u9fff\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef]")


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def drawn_characters():
    """The wide characters of the messages (every text of the conversion
    command's header) and of the captions (the description's .text fields)."""
    texts = read("conversion/conversion_command.h")
    texts += "".join(re.findall(r'\.text = "([^"]*)"', read("form/form.cpp")))
    return set(WIDE.findall(texts))


def font_characters(path):
    """The wide characters of the font's Unicode map (format 4), read by hand."""
    with open(path, "rb") as f:
        data = f.read()
    tables = {}
    for i in range(struct.unpack(">H", data[4:6])[0]):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = offset
    cmap = tables[b"cmap"]
    mapped = set()
    for i in range(struct.unpack(">H", data[cmap + 2:cmap + 4])[0]):
        _, _, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        at = cmap + offset
        if struct.unpack(">H", data[at:at + 2])[0] != 4:
            continue
        segments = struct.unpack(">H", data[at + 6:at + 8])[0] // 2
        ends = struct.unpack(f">{segments}H", data[at + 14:at + 14 + 2 * segments])
        starts = struct.unpack(f">{segments}H", data[at + 16 + 2 * segments:at + 16 + 4 * segments])
        for start, end in zip(starts, ends):
            mapped.update(chr(c) for c in range(start, end + 1))
    return set(WIDE.findall("".join(mapped)))


def check():
    needed, held = drawn_characters(), font_characters(OUT)
    if needed == held:
        print(f"{OUT}: the {len(held)} characters the texts need")
        return 0
    print(f"{OUT} is not the texts' subset: missing {''.join(sorted(needed - held)) or 'none'}, "
          f"not needed {''.join(sorted(held - needed)) or 'none'}; run tools/make_cjk_subset.py", file=sys.stderr)
    return 1


def main():
    from fontTools import subset
    from fontTools.ttLib import TTCollection

    chars = drawn_characters()
    font = TTCollection(FONT).fonts[0]
    options = subset.Options()
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.layout_features = ["*"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(sorted(chars)))
    subsetter.subset(font)
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = FAMILY
        elif record.nameID == 6:
            record.string = FAMILY.replace(" ", "")
    font.save(OUT)
    print(f"{OUT}: {len(chars)} characters: {''.join(sorted(chars))}")


if __name__ == "__main__":
    sys.exit(check() if sys.argv[1:] == ["--check"] else main())
