#!/usr/bin/env python3
"""The window as a screen reader reads it, through AT-SPI: the roles, the
Chinese names and descriptions, the fields labelled by the labels beside them,
the buttons' Press action, a long text read and edited whole (a key telling
only its own change), Ctrl+Return converting from the keyboard and announcing
the result, and a message box announced as an alert.
Run by atspi_test.sh inside a D-Bus session with the accessibility bus."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

velmora = sys.argv[1]
site = sys.argv[2]
failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def find_app(pid):
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.1)
    sys.exit(f"FAIL: no accessible application for process {pid}")


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def named(nodes, name, kind):
    """The node called `name`, or None with a failure noted."""
    node = nodes.get(name)
    if node is None:
        failures.append(f"no {kind} named {name}")
    return node


def events_during(kinds, action, settle=1.0):
    """The AT-SPI events of `kinds` heard while `action` runs and for
    `settle` seconds after: (type, source name, detail1, detail2, data)."""
    heard = []

    def hear(event):
        data = event.any_data if isinstance(event.any_data, str) else None
        heard.append((event.type, event.source.name if event.source else None,
                      event.detail1, event.detail2, data))

    for kind in kinds:
        pyatspi.Registry.registerEventListener(hear, kind)
    time.sleep(0.5)  # the program learns that someone listens
    action()
    loop = GLib.MainLoop()
    GLib.timeout_add(int(settle * 1000), loop.quit)
    loop.run()
    for kind in kinds:
        pyatspi.Registry.deregisterEventListener(hear, kind)
    return heard


def keys(*names):
    return lambda: subprocess.run(["xdotool", "key", "--delay", "40", *names], check=True)


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


program = subprocess.Popen([velmora])
try:
    app = find_app(program.pid)
    frame = None
    for _ in range(100):
        frame = next((c for c in app if c is not None and c.name == "Velmora"), None)
        if frame is not None and frame.childCount >= 16:
            break
        time.sleep(0.1)
    if frame is None:
        sys.exit("FAIL: no window named Velmora")
    check("window role", frame.getRoleName(), "frame")
    nodes = list(walk(frame))
    by_name = {n.name: n for n in nodes}

    # Fields: (name, description). Screen readers say the label of a field
    # in place of its name, so each label is named as its field.
    fields = [("Dbm 输入", "要换算为瓦特的 Dbm 数值"),
              ("Dbw 结果", "由 Dbm 换算得到的功率，单位为瓦特"),
              ("Dbw 输入", "要换算为 Dbm 的功率，单位为瓦特"),
              ("Dbm 结果", "由瓦特换算得到的 Dbm 数值")]
    for name, description in fields:
        node = named(by_name, name, "field")
        if node is None:
            continue
        check(f"{name} role", node.getRoleName(), "text")
        check(f"{name} description", node.description, description)
        labels = [t.name for r in node.getRelationSet()
                  if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        check(f"{name} labelled by", labels, [name])

    converts = "换算两行的输入数值（Ctrl+Return）"
    buttons = [("转换（上行箭头）", converts), ("转换（下行箭头）", converts),
               ("转换", converts), ("清除", "清空全部四个数值框")]
    for name, description in buttons:
        node = named(by_name, name, "button")
        if node is None:
            continue
        check(f"{name} role", node.getRoleName(), "push button")
        check(f"{name} description", node.description, description)
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "press" not in [n.lower() for n in names]:
            failures.append(f"{name}: no Press action in {names}")

    link = named(by_name, site, "link")
    if link is not None:
        check("link role", link.getRoleName(), "link")
        check("link description", link.description, "在浏览器中打开 " + site)

    # Press "转换" through its action: both rows convert.
    dbm_in, watt_in = by_name["Dbm 输入"], by_name["Dbw 输入"]
    dbm_in.queryEditableText().setTextContents("37")
    watt_in.queryEditableText().setTextContents("5")
    by_name["转换"].queryAction().doAction(0)
    time.sleep(0.5)
    check("watt result after Press", text_of(by_name["Dbw 结果"]), "5.01187233627272")
    check("dBm result after Press", text_of(by_name["Dbm 结果"]), "36.9897000433602")

    # A long text, which the field draws itself, is read and edited whole,
    # and the field is not taken for a password field.
    long_text = "1" * 100000
    watt_in.queryEditableText().setTextContents(long_text)
    time.sleep(0.3)
    check("long text length", watt_in.queryText().characterCount, len(long_text))
    check("long text whole", text_of(watt_in) == long_text, True)
    check("long text role", watt_in.getRoleName(), "text")
    watt_in.queryEditableText().insertText(0, "-", 1)
    time.sleep(0.3)
    check("long text after an insertion", text_of(watt_in)[:3], "-11")
    check("long text length after an insertion", watt_in.queryText().characterCount, len(long_text) + 1)

    # A key in a long text tells only the characters it changed, once.
    wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velmora$"],
                         capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)
    watt_in.queryComponent().grabFocus()
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "End"], check=True)
    n = len(long_text) + 1
    for key, want in (("5", [("object:text-changed:insert", "Dbw 输入", n, 1, "5")]),
                      ("BackSpace", [("object:text-changed:delete", "Dbw 输入", n, 1, "5")])):
        heard = events_during(["object:text-changed"], keys(key))
        check(f"text changes told for {key} in a long text", heard, want)

    # Every move of the caret is told once, whatever moved it: a key, a
    # paste, an undo, a click, a conversion writing a field.
    def carets(action):
        return [(h[1], h[2]) for h in events_during(["object:text-caret-moved"], action)]

    by_name["清除"].queryAction().doAction(0)
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)
    dbm_in.queryComponent().grabFocus()
    time.sleep(0.3)
    subprocess.run(["xdotool", "type", "--delay", "40", "37"], check=True)
    subprocess.run(["xdotool", "key", "--delay", "40", "shift+Home", "ctrl+Insert", "End"], check=True)
    check("caret told after a key", carets(keys("5")), [("Dbm 输入", 3)])
    check("caret told after a paste", carets(keys("shift+Insert")), [("Dbm 输入", 5)])
    x, y, width, height = dbm_in.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # Undo from the field's menu (the key filter drops Ctrl+Z), opened at the
    # end of the text, where the caret is.
    def undo():
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + width - 3), str(y + height // 2), "click", "3"],
                       check=True)
        for _ in range(100):
            if any(n.getRoleName() == "popup menu" and n.getState().contains(pyatspi.STATE_SHOWING)
                   for n in walk(app)):
                break
            time.sleep(0.1)
        subprocess.run(["xdotool", "key", "u"], check=True)
    check("caret told after an undo", carets(undo), [("Dbm 输入", 3)])
    click = lambda: subprocess.run(["xdotool", "mousemove", "--sync", str(x + 3), str(y + height // 2), "click", "1"],
                                   check=True)
    check("caret told after a click", carets(click), [("Dbm 输入", 0)])
    written = [c for c in carets(keys("ctrl+Return")) if c[0] == "Dbw 结果"]
    check("caret told after a conversion wrote the field", written, [("Dbw 结果", len(text_of(by_name["Dbw 结果"])))])
    # Tab selects the value of the field it reaches: screen readers hear of
    # the focus first, then of the selection.
    heard = events_during(["object:state-changed:focused", "object:text-selection-changed"], keys("Tab"))
    check("focus, then the selection", [h[0] for h in heard if h[1] == "Dbw 结果"],
          ["object:state-changed:focused", "object:text-selection-changed"])

    # Ctrl+Return in a field, from the keyboard.
    by_name["清除"].queryAction().doAction(0)
    time.sleep(0.3)
    wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velmora$"],
                         capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)
    dbm_in.queryComponent().grabFocus()
    time.sleep(0.3)
    # A key the filter drops changes nothing and is news to nobody.
    dropped = events_during(["object:text-changed", "object:state-changed:showing"], keys("x"))
    check("heard after a dropped key", dropped, [])
    subprocess.run(["xdotool", "type", "--delay", "40", "30"], check=True)
    heard = events_during(["object:state-changed:showing"], keys("ctrl+Return"))
    check("dBm input typed", text_of(dbm_in), "30")
    check("watt result after Ctrl+Return", text_of(by_name["Dbw 结果"]), "1")
    # The result is announced as a notification that is shown.
    check("announced after Ctrl+Return", [h for h in heard if h[2] == 1],
          [("object:state-changed:showing", "Dbw 结果 1", 1, 0, None)])
    notifications = [n for n in walk(frame) if n.getRoleName() == "notification"]
    check("the notification's name", [n.name for n in notifications], ["Dbw 结果 1"])

    # A message box is an alert carrying its message, the keyboard on "OK".
    subprocess.run(["xdotool", "key", "--delay", "40", "End", "shift+Home", "BackSpace", "ctrl+Return"], check=True)
    alert = None
    for _ in range(50):
        alert = next((c for c in app if c is not None and c.getRoleName() == "alert"), None)
        if alert is not None:
            break
        time.sleep(0.1)
    if alert is None:
        failures.append(f"no alert after converting nothing: {[(c.getRoleName(), c.name) for c in app if c]}, "
                        f"the dBm input holds {text_of(dbm_in)!r}")
    else:
        check("alert name", alert.name, "Velmora")
        check("alert labels", [n.name for n in walk(alert) if n.getRoleName() == "label"],
              ["请输入需要转换的数值"])
        focused = [n for n in walk(alert) if n.getState().contains(pyatspi.STATE_FOCUSED)]
        check("focus in the alert", [(n.getRoleName(), n.name) for n in focused], [("push button", "OK")])
        subprocess.run(["xdotool", "key", "Return"], check=True)
finally:
    program.terminate()
    program.wait()

for f in failures:
    print("FAIL:", f)
print("ok: roles, names, labels, actions, a long text and Ctrl+Return" if not failures else "")
sys.exit(1 if failures else 0)
