#!/usr/bin/env python3
"""What Orca says while a user converts with the keyboard: the result
announced, each field's value spoken whole when Tab reaches it, a message box
spoken with its message and its OK button, and the field, with its value
whole, again after Return.
Run by orca_test.sh inside a D-Bus session with the accessibility bus."""
import os
import re
import subprocess
import sys
import tempfile
import time

velmora = sys.argv[1]
failures = []

# Orca writes its log through a buffer, except to a terminal: `script` gives
# it one and copies what it writes to a file.
log_path = os.path.join(tempfile.mkdtemp(), "orca.log")
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{'established'")


def spoken_lines():
    with open(log_path, encoding="utf-8", errors="replace") as log:
        return [m.group(1) for m in map(SPOKEN.search, log) if m]


def wait_for(predicate, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.2)
    failures.append(f"timed out waiting for {what}")
    return False


def say_after(keys, *, settle=2.0):
    """What Orca says after `keys` (xdotool key names), once it has been
    quiet for a moment."""
    before = len(spoken_lines())
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)
    quiet_since, count = time.monotonic(), before
    end = time.monotonic() + 15
    while time.monotonic() < end:
        time.sleep(0.2)
        now = len(spoken_lines())
        if now != count:
            count, quiet_since = now, time.monotonic()
        elif now > before and time.monotonic() - quiet_since >= settle:
            break
    return spoken_lines()[before:]


def expect(step, heard, wanted, unwanted=(), anywhere=()):
    """Each of `wanted` is said, in this order, each of `anywhere` at some
    point, and none of `unwanted`."""
    for line in anywhere:
        if line not in heard:
            failures.append(f"{step}: Orca did not say {line!r}; it said {heard!r}")
    position = 0
    for line in wanted:
        try:
            position = heard.index(line, position) + 1
        except ValueError:
            failures.append(f"{step}: Orca did not say {line!r}; it said {heard!r}")
            return
    for line in unwanted:
        if line in heard:
            failures.append(f"{step}: Orca said {line!r}; it said {heard!r}")


program = subprocess.Popen([velmora])
orca = subprocess.Popen(["script", "-qfc", "orca --debug-file=/dev/stdout", log_path],
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
walk = []
try:
    if not wait_for(lambda: os.path.exists(log_path) and "Screen reader on." in spoken_lines(), 60,
                    "Orca to start"):
        raise SystemExit
    wid = None
    for _ in range(50):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velmora$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            wid = found[0]
            break
        time.sleep(0.1)
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)
    wait_for(lambda: "Dbm 输入 text." in spoken_lines(), 15, "Orca to speak the dBm input")
    time.sleep(1)

    steps = [
        ("type 37", ["3", "7"], [], []),
        ("Ctrl+Return", ["ctrl+Return"], ["notification Dbw 结果 5.01187233627272."], []),
        # Each field by its own name, its value whole, once.
        ("Tab to the watt result", ["Tab"], ["Dbw 结果 text.", "5.01187233627272 selected."],
         ["5.0118723362727 selected.", "5.01187233627272", "selected"]),
        ("Shift+Tab to the dBm input", ["shift+Tab"], ["Dbm 输入 text.", "37 selected."], ["3 selected.", "37"]),
        ("Tab to the watt input", ["Tab", "Tab"], ["Dbw 输入 text."], ["Dbw: text."]),
        ("Tab to the dBm result", ["Tab"], ["Dbm 结果 text."], ["Dbm: text."]),
        ("Shift+Tab back to the dBm input", ["shift+Tab", "shift+Tab", "shift+Tab"], ["Dbm 输入 text."], []),
        # The caret is where a paste left it: Home from there is heard.
        ("copy the input and paste it at its end", ["shift+Home", "ctrl+Insert", "End", "shift+Insert"], [], []),
        ("Home after the paste", ["Home"], ["3"], []),
        ("End again", ["End"], [], []),
        ("empty the input", ["shift+Home", "BackSpace"], [], []),
        ("Ctrl+Return with nothing to convert", ["ctrl+Return"],
         ["alert Velmora.", "请输入需要转换的数值.", "OK push button."], []),
        ("Return closes the box", ["Return"], ["Dbm 输入 text."], []),
        ("type 10000", ["1", "0", "0", "0", "0"], [], []),
        ("Ctrl+Return above the maximum", ["ctrl+Return"],
         ["alert Velmora.", "Dbm最大允许输入的数值为9999.", "OK push button."], []),
        # Orca says a run of four or more like characters as a count. The
        # notification comes as the box closes, before or after the field.
        ("Return, back to the clamped input", ["Return"], ["Dbm 输入 text.", " 4 9 characters."], ["999."],
         ["notification Dbm 输入 9999."]),
    ]
    for step, keys, wanted, unwanted, *anywhere in steps:
        heard = say_after(keys)
        walk.append((step, heard))
        expect(step, heard, wanted, unwanted, *anywhere)
        if step.startswith("Ctrl+Return with nothing") and heard.count("请输入需要转换的数值.") != 1:
            failures.append(f"{step}: the message was not said once: {heard!r}")
finally:
    orca.terminate()
    program.terminate()
    for process in (orca, program):
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()

for step, heard in walk:
    print(f"{step}: {' | '.join(heard)}")
for f in failures:
    print("FAIL:", f)
print("ok: Orca speaks the results, the values whole, the box and its message" if not failures else "")
sys.exit(1 if failures else 0)
