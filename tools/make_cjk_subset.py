#!/usr/bin/python3
"""Writes resources/fonts/velmora-cjk.ttf: the Chinese characters of the
window's own texts (captions, labels, messages), cut from WenQuanYi Micro Hei
and renamed "Velmora CJK". The window draws its fixed texts with it, so the
large system CJK font is opened only when a user's own text needs it.

Needs Debian's python3-fonttools and fonts-wqy-microhei. Run it again after
changing a Chinese text."""
import os
import re

from fontTools import subset
from fontTools.ttLib import TTCollection

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SOURCES = ["conversion/conversion_command.h", "ui/Convert.cpp", "ui/shell.cpp"]
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
OUT = os.path.join(ROOT, "resources", "fonts", "velmora-cjk.ttf")
FAMILY = "Velmora CJK"

WIDE = re.compile("[\u2e80-\u9fff\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef]")


def main():
    chars = set()
    for path in SOURCES:
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            chars.update(WIDE.findall(f.read()))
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
    main()
