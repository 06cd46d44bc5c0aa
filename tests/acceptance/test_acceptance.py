#!/usr/bin/env python3
"""Velkaro as a person uses it: on a real X display with a window manager, started from a program
directory of its own, driven only by key presses and window queries, against the simulated phone
adapter on a real pseudo-terminal."""

import argparse
import os
import pwd
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, ProgramDir, wait_until  # noqa: E402

ARGS = None
MAIN = "Velkaro - Hauptmenü"
OPTIONS = "Optionen einstellen"
NAMES = "Namen bearbeiten"
CONFIG = "Konfiguration bearbeiten"
ABOUT = "Informationen über Velkaro"
ERROR = "Zidaz 30 Oruderiduz"


class VelkaroCase(unittest.TestCase):
    desktop = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        self.prog = ProgramDir(ARGS.velkaro)
        self.procs = []

    def tearDown(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.desktop.wait_gone(MAIN, 5)
        self.prog.close()

    def start(self, user=None):
        args = [self.prog.program]
        env = self.desktop.env
        if user:
            entry = pwd.getpwnam(user)
            runtime = tempfile.mkdtemp(prefix="velkaro-xdg-" + user + "-")
            os.chown(runtime, entry.pw_uid, entry.pw_gid)
            env = dict(env, XDG_RUNTIME_DIR=runtime, HOME=runtime)
            args = ["setpriv", "--reuid", str(entry.pw_uid), "--regid", str(entry.pw_gid),
                    "--clear-groups", "--"] + args
        proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.procs.append(proc)
        return proc

    def start_main(self, user=None):
        proc = self.start(user)
        window = self.desktop.wait_window(MAIN)
        self.assertIsNotNone(window, "the main menu did not appear")
        self.assertTrue(self.desktop.wait_active(MAIN), "the main menu did not get the focus")
        return proc, window

    def open_with(self, key, title):
        self.desktop.key(key)
        window = self.desktop.wait_window(title)
        self.assertIsNotNone(window, f"{key} did not open {title}")
        self.assertTrue(self.desktop.wait_active(title))
        return window

    def close_with(self, key, title):
        self.desktop.key(key)
        self.assertTrue(self.desktop.wait_gone(title), f"{key} did not close {title}")

    def screenshot(self, window, name):
        path = os.path.join(ARGS.screenshots, name + ".png")
        self.desktop.screenshot(window, path)
        self.assertTrue(Desktop.picture_has_content(path), f"{path} is blank or black")

    def end(self, proc):
        self.desktop.key("alt+s")
        self.assertEqual(proc.wait(10), 0)


class MainMenuTest(VelkaroCase):
    def test_main_menu_caption_and_geometry(self):
        proc, window = self.start_main()
        x, y, width, height = self.desktop.geometry(window)
        self.assertEqual((width, height), (ARGS.main_width, ARGS.main_height))
        self.screenshot(window, "hauptmenue")
        self.end(proc)

    def test_every_accelerator_opens_its_window(self):
        proc, _ = self.start_main()
        cases = [
            ("alt+o", OPTIONS, "alt+a", (ARGS.options_width, ARGS.options_height)),
            ("alt+i", ABOUT, "Return", (383, 331)),
            ("alt+n", NAMES, "alt+s", (ARGS.names_width, ARGS.names_height)),
            ("alt+k", CONFIG, "alt+s", (ARGS.config_width, ARGS.config_height)),
        ]
        for key, title, closer, size in cases:
            with self.subTest(window=title):
                window = self.open_with(key, title)
                self.assertEqual(self.desktop.geometry(window)[2:], size)
                self.screenshot(window, {OPTIONS: "optionen", ABOUT: "info", NAMES: "namen_leer",
                                         CONFIG: "konfig_leer"}[title])
                self.desktop.key("Escape")
                time.sleep(0.3)
                self.assertTrue(self.desktop.windows(title), "Escape closed " + title)
                self.close_with(closer, title)
                self.assertTrue(self.desktop.wait_active(MAIN))
        self.end(proc)


class SingleInstanceTest(VelkaroCase):
    def second_start(self):
        began = time.monotonic()
        second = self.start()
        out, err = second.communicate(timeout=10)
        elapsed = time.monotonic() - began
        self.assertEqual(second.returncode, 0)
        self.assertEqual((out, err), (b"", b""))
        self.assertLess(elapsed, 1.0)
        self.assertEqual(len(self.desktop.windows(MAIN)), 1)

    def test_second_start_while_main_menu_shown(self):
        proc, window = self.start_main()
        self.second_start()
        self.assertTrue(self.desktop.wait_active(MAIN))
        self.end(proc)

    def test_second_start_restores_a_minimised_first(self):
        proc, window = self.start_main()
        self.desktop.minimise(window)
        self.assertTrue(wait_until(lambda: not self.desktop.is_viewable(window), 5))
        self.second_start()
        self.assertTrue(wait_until(lambda: self.desktop.is_viewable(window), 5),
                        "the first instance was not restored")
        self.end(proc)

    def test_second_start_keeps_a_modal_window_open(self):
        proc, _ = self.start_main()
        self.open_with("alt+o", OPTIONS)
        self.second_start()
        self.assertTrue(self.desktop.windows(OPTIONS), "the modal window was closed")
        self.assertTrue(self.desktop.wait_active(OPTIONS), "the modal window lost the focus")
        self.close_with("alt+a", OPTIONS)
        self.end(proc)


class WriteProtectedTest(VelkaroCase):
    """Root's writes are never refused, so the program runs as an unprivileged user here."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to start the program as another user")
        super().setUp()

    def test_options_ok_reports_the_ini_path(self):
        proc, _ = self.start_main(user="nobody")
        self.open_with("alt+o", OPTIONS)
        self.desktop.key("alt+o")
        box = self.desktop.wait_window(ERROR)
        self.assertIsNotNone(box, "no error box")
        self.screenshot(box, "fehler_ini")
        # The message and its path are checked in-process; here: the box, then the dialog closes.
        ini = os.path.join(self.prog.path, "Velkaro.INI")
        self.desktop.key("Return")
        self.assertTrue(self.desktop.wait_gone(OPTIONS))
        self.assertFalse(os.path.exists(ini))
        self.end(proc)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--velkaro", required=True)
    parser.add_argument("--sim", default="")
    parser.add_argument("--screenshots", default=os.getcwd())
    parser.add_argument("--main-width", type=int, default=249)
    parser.add_argument("--main-height", type=int, default=260)
    parser.add_argument("--options-width", type=int, default=256)
    parser.add_argument("--options-height", type=int, default=260)
    parser.add_argument("--names-width", type=int, default=329)
    parser.add_argument("--names-height", type=int, default=470)
    parser.add_argument("--config-width", type=int, default=399)
    parser.add_argument("--config-height", type=int, default=470)
    ARGS, rest = parser.parse_known_args()
    os.makedirs(ARGS.screenshots, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
