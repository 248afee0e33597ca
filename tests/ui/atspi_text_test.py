#!/usr/bin/env python3
"""A field's text as a screen reader asks about it, through AT-SPI: the
character, word, sentence and line at, before and after every offset
(including the end), and the attribute run at every offset, for ordinary
texts and for long ones (sampled), each answer checked against the plain
string. Every question has a timeout, so that a field that never answers
fails the test rather than hanging it.
Run by atspi_test.sh inside a D-Bus session with the accessibility bus."""
import random
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi

velmora = sys.argv[1]

# A field answers about words, sentences and lines this many characters
# either side of the offset asked about (all of an ordinary text): the long
# text's limit.
REACH = 4096
# A question unanswered this long is a hang (answers take microseconds).
TIMEOUT_MS = 3000

# ---------------------------------------------------------------------------
# The plain-string answers, from the Unicode text segmentation rules (UAX #29)
# for the characters these texts use: ASCII letters, digits, spaces and
# ". , -".


def is_word_char(c):
    return c.isascii() and c.isalnum()


def word_joins(text, i):
    """True when text[i], a '.' or ',', joins the characters around it into
    one word: between two digits (WB11/12). (No text here has a full stop
    between two letters, which UAX #29 joins and the toolkit does not.)"""
    if i == 0 or i + 1 >= len(text):
        return False
    return text[i] in ".," and text[i - 1].isdigit() and text[i + 1].isdigit()


def word_boundaries(text):
    """Where words begin: letters and digits run together (WB5, 8, 9, 10)
    and with the joining signs above. AT-SPI's word (WORD_START) runs from
    one word's start to the next one's, the spaces and signs after it
    included, as GTK answers."""
    at = set()
    i = 0
    while i < len(text):
        if is_word_char(text[i]):
            at.add(i)
            while i < len(text) and (is_word_char(text[i]) or (text[i] in ".," and word_joins(text, i))):
                i += 1
        else:
            i += 1
    return at


def sentence_boundaries(text):
    """Where sentences begin: after a full stop and the spaces after it,
    unless a digit follows at once (SB6), an upper-case letter follows a
    letter's full stop at once (SB7), a comma, hyphen or full stop follows
    (SB8a), or the next letter is lower-case (SB8)."""
    at = set()
    for i, c in enumerate(text):
        if c != ".":
            continue
        j = i + 1
        while j < len(text) and text[j] == " ":
            j += 1
        if j == len(text):
            continue
        nxt = text[j]
        if j == i + 1 and nxt.isdigit():
            continue
        if j == i + 1 and i > 0 and text[i - 1].isalpha() and nxt.isupper():
            continue
        if nxt in ",-.":
            continue
        k = j
        while k < len(text) and not text[k].isalpha() and text[k] != ".":
            k += 1
        if k < len(text) and text[k].islower():
            continue
        at.add(j)
    return at


CHAR, WORD, SENTENCE, LINE = (pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START,
                              pyatspi.TEXT_BOUNDARY_SENTENCE_START, pyatspi.TEXT_BOUNDARY_LINE_START)
KINDS = {CHAR: "character", WORD: "word", SENTENCE: "sentence", LINE: "line"}


def boundaries(text, kind):
    if kind == CHAR:
        return set(range(len(text) + 1))
    if kind == WORD:
        return word_boundaries(text)
    if kind == SENTENCE:
        return sentence_boundaries(text)
    return set()  # one line: the fields hold no line feed


def expected(text, offset, kind, side):
    """(text, start, end) of the item of `kind` at (side 0), before (-1) or
    after (+1) `offset`: items are cut at the reach either side of the
    offset, the end of the text belongs to the last item but for
    characters, and where there is no item the answer is empty at the
    offset."""
    if not text:
        return "", 0, 0
    lo, hi = max(0, offset - REACH), min(len(text), offset + REACH)
    part = text[lo:hi]
    at = sorted({0, len(part)} | {b for b in boundaries(part, kind) if 0 < b < len(part)})
    at = [lo + b for b in at]
    items = len(at) - 1
    held = max(i for i in range(len(at)) if at[i] <= offset)
    if offset == hi and kind != CHAR:
        held = items - 1
    wanted = held + side
    if wanted < 0 or wanted >= items:
        return "", offset, offset
    return text[at[wanted]:at[wanted + 1]], at[wanted], at[wanted + 1]


# ---------------------------------------------------------------------------

def find_field(pid, name):
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.get_process_id() != pid:
                continue
            stack = list(app)
            while stack:
                node = stack.pop()
                if node is None:
                    continue
                if node.name == name and node.getRoleName() == "text":
                    return node
                stack.extend(node)
        time.sleep(0.1)
    sys.exit(f"FAIL: no field named {name}")


failures = []


class Hung(Exception):
    pass


def ask(what, call, *args):
    try:
        return call(*args)
    except Exception as error:  # a timeout comes as a GLib error
        raise Hung(f"{what}: no answer ({error})")


def check_text(field, label, text, offsets):
    field.queryEditableText().setTextContents(text)
    time.sleep(0.2)
    reader = field.queryText()
    got = ask(f"{label}: text", reader.getText, 0, -1)
    if got != text:
        failures.append(f"{label}: the field holds {len(got)} characters, want {len(text)}")
        return
    # Offsets count characters, a character outside the BMP once.
    if reader.characterCount != len(text):
        failures.append(f"{label}: {reader.characterCount} characters told, want {len(text)}")
    for offset in offsets:
        run = ask(f"{label}: attributes at {offset}", reader.getAttributeRun, offset, False)
        if (run[1], run[2]) != (0, len(text)):
            failures.append(f"{label}: attribute run at {offset} is {run[1]}-{run[2]}, want 0-{len(text)}")
        for kind, kind_name in KINDS.items():
            for side, call in ((-1, reader.getTextBeforeOffset), (0, reader.getTextAtOffset),
                               (1, reader.getTextAfterOffset)):
                what = f"{label}: {kind_name} {['before', 'at', 'after'][side + 1]} {offset}"
                answer = ask(what, call, offset, kind)
                got = (answer[0], answer[1], answer[2])
                want = expected(text, offset, kind, side)
                if got != want:
                    failures.append(f"{what}: got {short(got)}, want {short(want)}")


def short(answer):
    text, start, end = answer
    shown = text if len(text) <= 40 else f"{text[:18]}…{text[-18:]} ({len(text)} characters)"
    return f"({shown!r}, {start}, {end})"


# Ordinary texts at every offset; long texts (which the field draws itself)
# at the ends, around the reach and at random places.
random.seed(7)
long_digits = ("37.5 dBm, -12,5e3 W " * 5000)[:100000]
long_offsets = sorted({0, 1, 2, 9, REACH - 1, REACH, REACH + 1, 50000, len(long_digits) - REACH,
                       len(long_digits) - 1, len(long_digits)} |
                      {random.randrange(len(long_digits)) for _ in range(12)})
cases = [
    ("empty", "", None),
    ("one character", "7", None),
    ("37", "37", None),
    ("a number and its unit", "-12.5e3 dBm", None),
    ("two sentences", "1,5 W. Next 2. dBm", None),
    ("spaces around", " 37  ", None),
    ("full stops and commas in and after numbers", "1.e5 2,5, 3.", None),
    ("characters outside the BMP", "1\U0001F600 2 \U0001F4A1\U0001F600 34", None),
    ("just past the long-text limit", "9" * (REACH + 1), [0, 1, REACH - 1, REACH, REACH + 1]),
    ("100,000 characters", long_digits, long_offsets),
]

Atspi.set_timeout(TIMEOUT_MS, 15000)
program = subprocess.Popen([velmora])
try:
    field = find_field(program.pid, "Dbw 输入")
    for label, text, offsets in cases:
        check_text(field, label, text, offsets if offsets is not None else range(len(text) + 1))
except Hung as hang:
    failures.append(str(hang))
finally:
    program.kill()
    program.wait()

for f in failures[:60]:
    print("FAIL:", f)
if len(failures) > 60:
    print(f"FAIL: ... and {len(failures) - 60} more")
print("ok: characters, words, sentences, lines and attribute runs" if not failures else "")
sys.exit(1 if failures else 0)
