#!/usr/bin/env python3
"""Velkaro as a screen reader sees it: on a real X display with an accessibility bus, each window's
accessible tree is walked through AT-SPI (pyatspi), as Orca would walk it. Every control has a
German name, the roles and states say what the control is, and the Tab key reaches every control
that takes the focus."""

import argparse
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, os.pardir, "support")]
from desktop import Desktop, ProgramDir  # noqa: E402
from testsupport import Adapter, run, stop, table_rows, wait_until  # noqa: E402

ARGS = None
pyatspi = None  # imported once the accessibility bus runs: it connects on import

APP = "Zidaz 30 Oruderiduz"
MAIN = "Velkaro - Hauptmenü"
OPTIONS = "Optionen einstellen"
NAMES = "Namen bearbeiten"
CONFIG = "Konfiguration bearbeiten"
ABOUT = "Informationen über Velkaro"
CHECK = "Vor dem Hochladen"
IMPORT = "Importieren"

# Roles of what a user operates or reads as one piece; each must have a name. Scroll bars belong
# to their view, cells are checked through their table.
CONTROLS = {"push button", "toggle button", "radio button", "check box", "table", "tree table",
            "tree", "text", "entry", "progress bar", "combo box", "spin button", "slider",
            "list", "page tab", "menu item"}
NAVIGATOR = ["Erster Datensatz", "Vorheriger Datensatz", "Nächster Datensatz",
             "Letzter Datensatz", "Datensatz einfügen", "Datensatz löschen",
             "Datensatz bearbeiten", "Übernehmen", "Bearbeiten abbrechen", "Daten aktualisieren"]


class AccessibilityBus:
    """A session bus of its own with the accessibility bus launched on it at once."""

    def __init__(self, env):
        out = run(["dbus-launch", "--sh-syntax"], env=env).stdout
        values = {}
        for part in out.replace("\n", "").split(";"):
            if "=" in part and not part.strip().startswith("export"):
                key, value = part.strip().split("=", 1)
                values[key] = value.strip("'")
        self.pid = int(values["DBUS_SESSION_BUS_PID"])
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=values["DBUS_SESSION_BUS_ADDRESS"],
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.launcher = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ready = wait_until(lambda: run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.env).returncode == 0, 10)
        if not ready:
            raise RuntimeError("the accessibility bus did not start")

    def close(self):
        self.launcher.terminate()
        try:
            self.launcher.wait(5)
        except subprocess.TimeoutExpired:
            self.launcher.kill()
        try:
            os.kill(self.pid, 15)
        except ProcessLookupError:
            pass


def has(node, state):
    try:
        return node.getState().contains(state)
    except Exception:  # a node that went away meanwhile
        return False


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node, depth=0):
    """The node and everything below it that is on screen; a table's cells are left to the
    table's own interface."""
    yield node, depth
    if node.getRoleName() in ("table", "tree table", "tree"):
        return
    for child in children(node):
        if child is not None and has(child, pyatspi.STATE_SHOWING):
            yield from walk(child, depth + 1)


def shown_names(node):
    return [n.name for n in children(node) if n is not None and has(n, pyatspi.STATE_SHOWING)]


def describe(node):
    return f"{node.getRoleName()} \"{node.name}\""


class ScreenReaderCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        global pyatspi
        cls.desktop = Desktop()
        cls.bus = AccessibilityBus(cls.desktop.env)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.bus.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = cls.desktop.display
        import pyatspi as module
        pyatspi = module

    @classmethod
    def tearDownClass(cls):
        cls.bus.close()
        cls.desktop.close()

    def setUp(self):
        self.prog = ProgramDir(ARGS.velkaro)
        self.procs = []

    def tearDown(self):
        stop(self.procs)
        self.desktop.wait_gone(MAIN, 5)
        self.prog.close()

    def start(self, args, **kwargs):
        proc = subprocess.Popen(args, env=self.bus.env, **kwargs)
        self.procs.append(proc)
        return proc

    def app(self):
        def find():
            root = pyatspi.Registry.getDesktop(0)
            for child in children(root):
                if child is not None and child.name == APP:
                    return child
            return None
        app = wait_until(find, 10, 0.2)
        self.assertIsNotNone(app, "the program does not show on the accessibility bus")
        return app

    def window(self, title, contains=None):
        """The accessible of the window on screen with that caption (and, when two share it, the
        one holding a node of that name)."""
        def find():
            for win in children(self.app()):
                if win is None or win.name != title or not has(win, pyatspi.STATE_SHOWING):
                    continue
                if contains is None or any(n.name == contains for n, _ in walk(win)):
                    return win
            return None
        win = wait_until(find, 10, 0.2)
        self.assertIsNotNone(win, f"no accessible window \"{title}\"")
        return win

    def node(self, window, name, role=None):
        for n, _ in walk(window):
            if n.name == name and (role is None or n.getRoleName() == role):
                return n
        self.fail(f"no {role or 'node'} \"{name}\" in \"{window.name}\"")

    def open_window(self, key, title, contains=None):
        self.desktop.key(key)
        self.assertIsNotNone(self.desktop.wait_window(title), f"{key} did not open {title}")
        self.assertTrue(self.desktop.wait_active(title), f"{title} did not get the focus")
        return self.window(title, contains)

    def assert_named(self, window):
        """Every control has a German name; the window reads as its caption."""
        self.assertIn(window.getRoleName(), ("frame", "dialog", "window"), describe(window))
        unnamed = [describe(n) for n, _ in walk(window)
                   if n.getRoleName() in CONTROLS and not n.name.strip()]
        self.assertEqual(unnamed, [], f"controls without a name in \"{window.name}\"")

    def focused(self, window):
        """The control that has the keyboard focus: the table itself when one of its cells has."""
        for n, _ in walk(window):
            if has(n, pyatspi.STATE_FOCUSED) and n.getRoleName() in CONTROLS:
                return n
        return None

    def tab_reaches(self, window):
        """Tab, then Shift+Tab, each from the control that had the focus first, until the focus
        comes round or stops in a table that keeps Tab for its cells: together they reach every
        control that takes the focus. Radio items count as their group, which Tab enters at the
        checked item."""
        def key_of(n):
            return "radio group" if n.getRoleName() == "radio button" else describe(n)

        focusable = {key_of(n) for n, _ in walk(window)
                     if n.getRoleName() in CONTROLS and has(n, pyatspi.STATE_FOCUSABLE)
                     and has(n, pyatspi.STATE_ENABLED)}
        start = wait_until(lambda: self.focused(window), 5, 0.1)
        self.assertIsNotNone(start, f"nothing has the focus in \"{window.name}\"")
        reached = {key_of(start)}
        for key in ("Tab", "shift+Tab"):
            if describe(self.focused(window)) != describe(start):
                # As a screen reader moves the focus: through the control's own interface.
                start.queryComponent().grabFocus()
                self.assertTrue(wait_until(lambda: describe(self.focused(window))
                                           == describe(start), 5))
            for _ in range(len(focusable) + 1):
                self.desktop.key(key)
                now = wait_until(lambda: self.focused(window), 2, 0.1)
                self.assertIsNotNone(now, f"{key} left nothing focused in \"{window.name}\"")
                if describe(now) == describe(start):
                    break
                reached.add(key_of(now))
                if now.getRoleName() in ("table", "tree table"):
                    break
        self.assertEqual(focusable - reached, set(),
                         f"Tab does not reach these in \"{window.name}\"")


class WindowsTest(ScreenReaderCase):
    def write_sim_names(self, count):
        # One row twice, which the check before an upload reports.
        with open(self.prog.file("sim-namen.txt"), "wb") as f:
            for i in range(count):
                f.write(b"Name %03d,0301234%03d\n" % (i, i))
            f.write(b"Name 000,0301234000\n")

    def test_main_menu_options_and_about(self):
        self.start([self.prog.program])
        self.assertIsNotNone(self.desktop.wait_window(MAIN))
        self.assertTrue(self.desktop.wait_active(MAIN, 20))
        main = self.window(MAIN)
        self.assert_named(main)
        self.assertEqual(
            sorted(n.name for n, _ in walk(main) if n.getRoleName() == "push button"),
            ["Info", "Konfiguration bearbeiten", "Namenliste bearbeiten", "Optionen",
             "Schließen"])
        self.tab_reaches(main)

        options = self.open_window("alt+o", OPTIONS)
        self.assert_named(options)
        radios = [n for n, _ in walk(options) if n.getRoleName() == "radio button"]
        self.assertEqual([n.name for n in radios], ["COM1", "COM2", "COM3", "COM4"])
        self.assertTrue(has(radios[1], pyatspi.STATE_CHECKED), "COM2 is not read as chosen")
        self.tab_reaches(options)
        self.desktop.key("alt+a")
        self.assertTrue(self.desktop.wait_gone(OPTIONS))

        about = self.open_window("alt+i", ABOUT)
        self.assert_named(about)
        labels = [n.name for n, _ in walk(about) if n.getRoleName() == "label"]
        self.assertIn("Programm:", labels)
        self.assertIn("Velkaro 32-Bit", labels)
        self.tab_reaches(about)
        self.desktop.key("Return")
        self.assertTrue(self.desktop.wait_gone(ABOUT))
        self.desktop.key("alt+s")

    def test_name_list_grid_trace_gauge_and_check(self):
        self.write_sim_names(60)
        self.procs.append(Adapter(ARGS.sim, self.prog.path, "--pace", "0").proc)
        self.start([self.prog.program])
        self.assertTrue(self.desktop.wait_active(MAIN, 20))
        names = self.open_window("alt+n", NAMES)
        self.desktop.key("alt+t")
        namen = self.prog.file("namen.DBF")
        self.assertTrue(wait_until(lambda: len(table_rows(namen)) == 61, 15),
                        "the download did not arrive")

        self.assert_named(names)
        navigator = self.node(names, "Datensatz-Navigator")
        self.assertEqual(shown_names(navigator), NAVIGATOR)
        grid = self.node(names, "Namensliste", "table")
        table = grid.queryTable()
        self.assertEqual(table.nRows, 61)
        cell = table.getAccessibleAt(2, 1)
        self.assertEqual((cell.name, cell.description), ("0301234002", "Zeile 3, Spalte Telefon"))
        status = [n.name.strip() for n, _ in walk(names) if n.description == "Statuszeile"]
        self.assertEqual(status, ["61 Namen gelesen."])
        get = self.node(names, "Telefon->PC", "push button")
        self.assertEqual(get.description, "Namensliste aus dem Telefon auslesen")
        self.tab_reaches(names)

        # The trace, shown with Alt+D, reads as text that cannot be changed.
        self.desktop.key("alt+d")
        trace = wait_until(lambda: [n for n, _ in walk(names) if n.name == "Protokoll"], 5)
        self.assertTrue(trace, "the trace is not on the accessibility bus")
        self.assertEqual(trace[0].getRoleName(), "text")
        self.assertFalse(has(trace[0], pyatspi.STATE_EDITABLE), "the trace reads as editable")
        self.assertIn("ATNS", trace[0].queryText().getText(0, 200))
        self.desktop.key("alt+d")

        # The search field, named as the label beside it says.
        self.desktop.key("ctrl+f")
        search = wait_until(lambda: self.focused(names), 5)
        self.assertEqual((search.getRoleName(), search.name), ("text", "Suchen"))
        self.assertTrue(has(search, pyatspi.STATE_EDITABLE))
        self.desktop.key("Escape")

        # The check before the upload finds the row twice; its dialog is read and uploaded from.
        self.desktop.key("alt+p")
        check = self.window(CHECK)
        self.assert_named(check)
        self.assertEqual(self.node(check, "Befunde", "text").getRoleName(), "text")
        self.node(check, "Trotzdem hochladen", "push button")
        self.tab_reaches(check)
        self.desktop.key("alt+t")
        self.assertTrue(self.desktop.wait_gone(CHECK))

        # While the line drains, the gauge reads as a progress bar in per cent.
        gauge = wait_until(lambda: [n for n, _ in walk(self.window(NAMES))
                                    if n.getRoleName() == "progress bar"], 5)
        self.assertTrue(gauge, "no progress bar while the upload drains")
        self.assertEqual(gauge[0].name, "Übertragung")
        value = gauge[0].queryValue()
        self.assertEqual((value.minimumValue, value.maximumValue), (0.0, 100.0))
        self.assertTrue(0 <= value.currentValue <= 100, value.currentValue)
        self.assertTrue(wait_until(lambda: not [n for n, _ in walk(self.window(NAMES))
                                                if n.getRoleName() == "progress bar"], 20),
                        "the gauge stayed")
        self.desktop.key("alt+s")
        self.assertTrue(self.desktop.wait_gone(NAMES))
        self.assertTrue(self.desktop.wait_active(MAIN, 20))

        config = self.open_window("alt+k", CONFIG)
        self.assert_named(config)
        self.node(config, "Konfiguration", "table")
        navigator = self.node(config, "Datensatz-Navigator")
        self.assertEqual(shown_names(navigator), NAVIGATOR[:4] + NAVIGATOR[6:])
        self.tab_reaches(config)
        self.desktop.key("alt+s")
        self.assertTrue(self.desktop.wait_gone(CONFIG))
        self.desktop.key("alt+s")

    def test_import_from_the_keyboard(self):
        with open(self.prog.file("kontakte.vcf"), "wb") as f:
            f.write(b"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Schulz\r\nTEL;TYPE=HOME:030 1234567\r\n"
                    b"TEL;TYPE=CELL:0171 7654321\r\nEND:VCARD\r\n"
                    b"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bruno\r\nTEL:+49 89 4711\r\nEND:VCARD\r\n")
        self.start([self.prog.program])
        self.assertTrue(self.desktop.wait_active(MAIN, 20))
        self.open_window("alt+n", NAMES)
        # Into the grid, then its menu from the keyboard and its entry by its letter. (Qt lists
        # no popup among the application's windows: the file dialog shows that both worked.)
        self.desktop.key("Tab", "Tab", "Menu")
        time.sleep(0.5)
        self.desktop.key("i")

        # Qt's own file dialog speaks German.
        chooser = self.window(IMPORT, contains="Öffnen")
        self.node(chooser, "Abbrechen", "push button")
        self.desktop.type(self.prog.file("kontakte.vcf"))
        self.desktop.key("Return")
        # A completion offered for the typed path takes the first Return.
        if not wait_until(lambda: not any(w.name == IMPORT and any(
                n.name == "Öffnen" for n, _ in walk(w)) for w in children(self.app())
                if w is not None and has(w, pyatspi.STATE_SHOWING)), 2):
            self.desktop.key("Return")

        summary = self.window(IMPORT, contains="Zeilen des Imports")
        self.assert_named(summary)
        text = self.node(summary, "Zusammenfassung", "text").queryText()
        self.assertIn("2 Kontakte mit 3 Rufnummern gelesen", text.getText(0, -1))
        table = self.node(summary, "Zeilen des Imports", "table").queryTable()
        self.assertEqual(table.nRows, 3)
        first = [table.getAccessibleAt(0, c).name for c in range(3)]
        self.assertTrue(first[0].startswith("Anna Schulz"), first)
        self.assertEqual(first[1:], ["0301234567", "neu"])
        self.node(summary, "Übernehmen", "push button")
        self.tab_reaches(summary)
        self.desktop.key("Escape")
        self.assertTrue(wait_until(lambda: not self.desktop.windows(IMPORT), 5),
                        "Escape did not close the import")
        self.assertEqual(table_rows(self.prog.file("namen.DBF")), [])
        self.desktop.key("alt+s")
        self.assertTrue(self.desktop.wait_gone(NAMES))
        self.desktop.key("alt+s")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--velkaro", required=True)
    parser.add_argument("--sim", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
