#!/usr/bin/env python3
"""Times a screen reader's questions about the dBm input's text over AT-SPI
(run by accessible_text.sh)."""
import statistics
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi

program = subprocess.Popen([sys.argv[1]])
Atspi.set_timeout(10000, 15000)
try:
    field = None
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == program.pid:
                stack = list(app)
                while stack and field is None:
                    node = stack.pop()
                    if node is not None:
                        if node.name == "Dbm 输入":
                            field = node
                        stack.extend(node)
        if field is not None:
            break
        time.sleep(0.1)
    questions = [("character", lambda t, o: t.getTextAtOffset(o, pyatspi.TEXT_BOUNDARY_CHAR)),
                 ("word", lambda t, o: t.getTextAtOffset(o, pyatspi.TEXT_BOUNDARY_WORD_START)),
                 ("sentence", lambda t, o: t.getTextAtOffset(o, pyatspi.TEXT_BOUNDARY_SENTENCE_START)),
                 ("line", lambda t, o: t.getTextAtOffset(o, pyatspi.TEXT_BOUNDARY_LINE_START)),
                 ("attributes", lambda t, o: t.getAttributeRun(o, False))]
    texts = [("37", "37"), ("100 kB", "37.5 " * 20000), ("1 MB", "37.5 " * 200000),
             ("10 MB", "37.5 " * 2000000)]
    base = {}
    print(f"{'text':8} {'question':11} {'middle ms':>10} {'ratio':>6} {'end ms':>8} {'ratio':>6}")
    for label, text in texts:
        field.queryEditableText().setTextContents(text)
        time.sleep(0.5)
        reader = field.queryText()
        for name, ask in questions:
            row = []
            for where, offset in (("middle", len(text) // 2), ("end", len(text))):
                times = []
                for _ in range(50):
                    start = time.perf_counter()
                    ask(reader, offset)
                    times.append((time.perf_counter() - start) * 1000)
                median = statistics.median(times)
                base.setdefault((name, where), median)
                row += [median, median / base[(name, where)]]
            print(f"{label:8} {name:11} {row[0]:10.3f} {row[1]:6.2f} {row[2]:8.3f} {row[3]:6.2f}")
finally:
    program.kill()
