#!/usr/bin/env python3
"""Velkaro as a person uses it: on a real X display with a window manager, started from a program
directory of its own, driven only by key presses and window queries, against the simulated phone
adapter on a real pseudo-terminal."""

import argparse
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, os.pardir, "support")]
from desktop import MODULES, Desktop, ProgramDir  # noqa: E402
from testsupport import Adapter, run, stop, table_rows, wait_until  # noqa: E402

ARGS = None
MAIN = "Velkaro - Hauptmenü"
OPTIONS = "Optionen einstellen"
NAMES = "Namen bearbeiten"
CONFIG = "Konfiguration bearbeiten"
ABOUT = "Informationen über Velkaro"
ERROR = "Zidaz 30 Oruderiduz"

# Outer sizes, frame included, as the windows are laid out.
SIZES = {MAIN: (249, 260), OPTIONS: (256, 260), NAMES: (329, 470), CONFIG: (399, 470)}
ABOUT_CLIENT = (383, 331)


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
        self.adapters = []
        self.runtimes = []

    def tearDown(self):
        stop(self.procs)
        for adapter in self.adapters:
            adapter.close()
        self.desktop.wait_gone(MAIN, 5)
        for runtime in self.runtimes:
            subprocess.run(["rm", "-rf", runtime])
        self.prog.close()

    def adapter(self, *extra):
        adapter = Adapter(ARGS.sim, self.prog.path, "--pace", "2400", *extra)
        self.adapters.append(adapter)
        return adapter

    def start(self, user=None, cwd=None, wrapper=()):
        args = [*wrapper, self.prog.program]
        env = self.desktop.env
        if user:
            entry = pwd.getpwnam(user)
            runtime = tempfile.mkdtemp(prefix="velkaro-xdg-" + user + "-")
            self.runtimes.append(runtime)
            os.chown(runtime, entry.pw_uid, entry.pw_gid)
            env = dict(env, XDG_RUNTIME_DIR=runtime, HOME=runtime)
            args = ["setpriv", "--reuid", str(entry.pw_uid), "--regid", str(entry.pw_gid),
                    "--clear-groups", "--"] + args
        proc = subprocess.Popen(args, env=env, cwd=cwd, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.procs.append(proc)
        return proc

    def start_main(self, user=None, cwd=None, wrapper=()):
        proc = self.start(user, cwd, wrapper)
        window = self.desktop.wait_window(MAIN)
        self.assertIsNotNone(window, "the main menu did not appear")
        self.assertTrue(self.desktop.wait_active(MAIN), "the main menu did not get the focus")
        return proc, window

    def open_with(self, key, title):
        self.desktop.key(key)
        window = self.desktop.wait_window(title)
        self.assertIsNotNone(window, f"{key} did not open {title}")
        self.assertTrue(self.desktop.wait_active(title), f"{title} did not get the focus")
        return window

    def close_with(self, key, title):
        self.desktop.key(key)
        self.assertTrue(self.desktop.wait_gone(title), f"{key} did not close {title}")

    def screenshot(self, window, name):
        path = os.path.join(ARGS.screenshots, name + ".png")
        # A window that has just appeared may not have painted yet: take the picture again.
        painted = wait_until(lambda: Desktop.picture_has_content(
            self.desktop.screenshot(window, path)), 5, 0.2)
        self.assertTrue(painted, f"{path} is blank or black")

    def cursor(self):
        return run([ARGS.cursor], env=self.desktop.env).stdout.strip()

    def end(self, proc):
        self.assertTrue(self.desktop.wait_active(MAIN))
        self.desktop.key("alt+s")
        self.assertEqual(proc.wait(10), 0)


class MainMenuTest(VelkaroCase):
    def test_main_menu_caption_and_geometry(self):
        proc, window = self.start_main()
        self.assertEqual(self.desktop.outer_geometry(window), (320, 146) + SIZES[MAIN])
        self.screenshot(window, "hauptmenue")
        self.end(proc)

    def test_every_accelerator_opens_its_window(self):
        proc, _ = self.start_main()
        cases = [("alt+o", OPTIONS, "alt+a"), ("alt+i", ABOUT, "Return"),
                 ("alt+n", NAMES, "alt+s"), ("alt+k", CONFIG, "alt+s")]
        for key, title, closer in cases:
            with self.subTest(window=title):
                window = self.open_with(key, title)
                if title == ABOUT:
                    self.assertEqual(self.desktop.geometry(window)[2:], ABOUT_CLIENT)
                else:
                    self.assertEqual(self.desktop.outer_size(window), SIZES[title])
                self.screenshot(window, {OPTIONS: "optionen", ABOUT: "info", NAMES: "namen_leer",
                                         CONFIG: "konfig_leer"}[title])
                self.desktop.key("Escape")
                time.sleep(0.3)
                self.assertTrue(self.desktop.windows(title), "Escape closed " + title)
                self.close_with(closer, title)
                self.assertTrue(self.desktop.wait_active(MAIN))
        self.end(proc)


class ModalWindowTest(VelkaroCase):
    def test_modal_windows_open_centred_with_their_frame(self):
        proc, _ = self.start_main()
        screen_width, screen_height = self.desktop.screen_size()
        for key, title, closer in (("alt+i", ABOUT, "Return"), ("alt+o", OPTIONS, "alt+a")):
            with self.subTest(window=title):
                window = self.open_with(key, title)

                def centred():
                    x, y, width, height = self.desktop.outer_geometry(window)
                    return (x, y) == ((screen_width - width) // 2, (screen_height - height) // 2)

                self.assertTrue(wait_until(centred, 5), self.desktop.outer_geometry(window))
                self.close_with(closer, title)
                self.assertTrue(self.desktop.wait_active(MAIN))
        self.end(proc)

    def test_accelerator_then_enter_typed_fast(self):
        proc, _ = self.start_main()
        ini = self.prog.file("Velkaro.INI")
        for delay, item in ((0, "3"), (20, "1"), (60, "4")):
            with self.subTest(delay=delay):
                self.open_with("alt+o", OPTIONS)
                self.desktop.key_fast(delay, "alt+" + item, "Return")
                self.assertTrue(self.desktop.wait_gone(OPTIONS), "Enter did not close the dialog")
                with open(ini, "rb") as f:
                    self.assertEqual(f.read(), b"[Optionen]\r\ncom=" + item.encode() + b"\r\n")
                self.assertTrue(self.desktop.wait_active(MAIN))
        self.end(proc)

    def test_plain_letters_press_buttons(self):
        proc, _ = self.start_main()
        self.open_with("o", OPTIONS)
        self.desktop.key("2", "o")
        self.assertTrue(self.desktop.wait_gone(OPTIONS))
        with open(self.prog.file("Velkaro.INI"), "rb") as f:
            self.assertEqual(f.read(), b"[Optionen]\r\ncom=2\r\n")
        self.assertTrue(self.desktop.wait_active(MAIN))
        self.open_with("i", ABOUT)
        self.close_with("o", ABOUT)
        self.assertTrue(self.desktop.wait_active(MAIN))
        self.desktop.key("s")
        self.assertEqual(proc.wait(10), 0)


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


    def test_two_starts_at_once(self):
        for attempt in range(10):
            with self.subTest(attempt=attempt):
                pair = [self.start(), self.start()]
                self.assertIsNotNone(self.desktop.wait_window(MAIN), "no main menu appeared")
                ended = wait_until(lambda: [p for p in pair if p.poll() is not None], 10)
                time.sleep(0.5)
                self.assertEqual(len(self.desktop.windows(MAIN)), 1)
                self.assertEqual(len(ended), 1, "both starts ended or both run")
                self.assertEqual(ended[0].returncode, 0)
                self.assertEqual((ended[0].stdout.read(), ended[0].stderr.read()), (b"", b""))
                pair.remove(ended[0])
                self.end(pair[0])
                self.assertTrue(self.desktop.wait_gone(MAIN))


class ListWindowTest(VelkaroCase):
    def test_name_list_download_edit_upload(self):
        adapter = self.adapter()
        proc, _ = self.start_main()
        window = self.open_with("alt+n", NAMES)
        namen = self.prog.file("namen.DBF")
        self.desktop.key("alt+t")
        self.assertTrue(wait_until(lambda: len(table_rows(namen)) >= 30, 15),
                        "the download did not arrive")
        self.screenshot(window, "namen")

        # Into the grid, which follows the download to its last row; up to the first cell, whose
        # name is typed anew and stored by leaving the row.
        self.desktop.key("Tab", "Tab", "ctrl+Home")
        self.desktop.type("Zentrale Nord")
        self.desktop.key("Return", "Down")
        self.assertTrue(wait_until(lambda: table_rows(namen)[0][0] == b"Zentrale Nord", 5),
                        table_rows(namen)[:2] + table_rows(namen)[-2:])

        self.desktop.key("alt+p")
        time.sleep(0.5)
        self.screenshot(window, "namen_upload")
        self.desktop.point_at(window)
        self.assertTrue(wait_until(lambda: self.cursor() == self.arrow, 20),
                        "the cursor stayed busy")
        self.assertEqual(adapter.saved(adapter.names), table_rows(namen))
        self.close_with("alt+s", NAMES)
        self.end(proc)

    def test_commands_while_the_list_window_holds_the_port(self):
        self.adapter()
        proc, _ = self.start_main()
        self.open_with("alt+n", NAMES)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        elsewhere = tempfile.mkdtemp(prefix="velkaro-other-")
        held = "wird von einem geöffneten Velkaro-Fenster benutzt; es wurde nichts gesendet."
        try:
            # Compare runs beside the window's open table, but the port is the window's. A
            # download into another folder gets past the folder's lock and meets the port.
            for args in (["vergleichen", "namen", "--ruhe", "1"],
                         ["herunterladen", "namen", "--ruhe", "1", "--verzeichnis", elsewhere]):
                result = subprocess.run([self.prog.program, *args], env=env,
                                        capture_output=True, timeout=60)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertTrue(result.stderr.decode().endswith(held + "\n"), result.stderr)
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
            self.assertEqual(os.listdir(elsewhere), [])
        finally:
            shutil.rmtree(elsewhere, ignore_errors=True)
        self.close_with("alt+s", NAMES)
        # Once the window is closed the port is free: the empty table it made differs.
        result = subprocess.run([self.prog.program, "vergleichen", "namen", "--ruhe", "1"],
                                env=env, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 5, result.stderr)
        self.end(proc)

    def test_configuration_download_edit_upload(self):
        adapter = self.adapter()
        proc, _ = self.start_main()
        window = self.open_with("alt+k", CONFIG)
        konfig = self.prog.file("Konfig.DBF")
        self.desktop.key("alt+t")
        self.assertTrue(wait_until(lambda: len(table_rows(konfig)) == 36, 15),
                        "the download did not arrive")
        self.screenshot(window, "konfig")

        # The key is hidden; Tab leads from the description to the value of the first row.
        self.desktop.key("Tab", "Tab", "ctrl+Home", "Tab")
        self.desktop.type("0309999")
        self.desktop.key("Return", "Down")
        self.assertTrue(wait_until(lambda: table_rows(konfig)[0][1] == b"0309999", 5),
                        table_rows(konfig)[:2] + table_rows(konfig)[-2:])

        self.desktop.key("alt+p")
        self.desktop.point_at(window)
        self.assertTrue(wait_until(lambda: self.cursor() == self.arrow, 20),
                        "the cursor stayed busy")
        self.assertEqual(adapter.saved(adapter.config), table_rows(konfig))
        self.close_with("alt+s", CONFIG)
        self.end(proc)

    def test_hang_up_during_a_large_upload(self):
        with open(self.prog.file("sim-namen.txt"), "wb") as f:
            for i in range(150):
                f.write(b"Name %03d,0301234567\n" % i)
        adapter = self.adapter()
        proc, _ = self.start_main()
        window = self.open_with("alt+n", NAMES)
        self.desktop.key("alt+t")
        namen = self.prog.file("namen.DBF")
        self.assertTrue(wait_until(lambda: len(table_rows(namen)) == 150, 20))
        self.close_with("alt+s", NAMES)

        # An adapter that hangs up once it has answered a few of the record lines.
        adapter.close()
        self.adapters.remove(adapter)
        adapter = self.adapter("--hangup", "40")
        window = self.open_with("alt+n", NAMES)
        self.desktop.point_at(window)
        self.desktop.key("alt+p")
        hung_up = adapter.ready()
        self.assertTrue(wait_until(lambda: self.cursor() == self.arrow, 10))
        self.assertLess(time.monotonic() - hung_up, 2.0, "the window stayed busy")
        self.close_with("alt+s", NAMES)
        self.end(proc)

    def setUp(self):
        super().setUp()
        # The normal arrow, as the pointer shows it over the desktop.
        run(["xdotool", "mousemove", "--sync", "5", "5"], env=self.desktop.env)
        self.arrow = self.cursor()


class ScaledTest(VelkaroCase):
    """A large screen at twice the scale (QT_SCALE_FACTOR=2): the windows laid out in pixels grow
    whole, captions included, and the dialogs with them."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(2048, 1536)
        cls.desktop.env["QT_SCALE_FACTOR"] = "2"

    def test_windows_at_twice_the_scale(self):
        adapter = self.adapter()
        proc, main = self.start_main()
        self.screenshot(main, "gross_hauptmenue")
        window = self.open_with("alt+i", ABOUT)
        self.assertEqual(self.desktop.geometry(window)[2:], (2 * ABOUT_CLIENT[0],
                                                             2 * ABOUT_CLIENT[1]))
        self.close_with("Return", ABOUT)
        self.assertTrue(self.desktop.wait_active(MAIN))
        window = self.open_with("alt+n", NAMES)
        namen = self.prog.file("namen.DBF")
        self.desktop.key("alt+t")
        self.assertTrue(wait_until(lambda: len(table_rows(namen)) >= 30, 15),
                        "the download did not arrive")
        self.desktop.key("ctrl+f")
        self.desktop.type("Sch")
        # Twice the outer size; the window manager's frame, which the program counts in
        # half pixels at this scale, rounds by a pixel on each side.
        width, height = self.desktop.outer_size(window)
        self.assertLessEqual(abs(width - 2 * SIZES[NAMES][0]), 4, (width, height))
        self.assertLessEqual(abs(height - 2 * SIZES[NAMES][1]), 4, (width, height))
        self.screenshot(window, "gross_namen")
        self.desktop.key("Escape")
        self.close_with("alt+s", NAMES)
        self.end(proc)


class WriteProtectedTest(VelkaroCase):
    """Root's writes are never refused, so the program runs as an unprivileged user here."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to start the program as another user")
        super().setUp()

    def test_settings_and_tables_cannot_be_written(self):
        proc, _ = self.start_main(user="nobody")
        self.open_with("alt+o", OPTIONS)
        self.desktop.key("alt+o")
        box = self.desktop.wait_window(ERROR)
        self.assertIsNotNone(box, "no error box for the settings file")
        self.screenshot(box, "fehler_ini")
        self.desktop.key("Return")
        self.assertTrue(self.desktop.wait_gone(OPTIONS))
        self.assertFalse(os.path.exists(self.prog.file("Velkaro.INI")))

        for key, title in (("alt+n", NAMES), ("alt+k", CONFIG)):
            self.assertTrue(self.desktop.wait_active(MAIN))
            self.desktop.key(key)
            box = self.desktop.wait_window(ERROR)
            self.assertIsNotNone(box, f"no error box for the table of {title}")
            self.desktop.key("Return")
            self.assertTrue(self.desktop.wait_gone(ERROR))
            self.assertIsNotNone(self.desktop.wait_window(title))
            self.assertTrue(self.desktop.wait_active(title))
            self.close_with("alt+s", title)
        self.assertIsNone(proc.poll(), "the program ended")
        self.end(proc)


class ProgramFolderTest(VelkaroCase):
    """A program folder whose name is not UTF-8 ("Grüße" in Latin-1), the program started from
    another working directory: every file lands beside the program and nowhere else."""

    FOLDER = b"Gr\xfc\xdfe"
    ROOT_INI = "/Velkaro.INI"

    def setUp(self):
        super().setUp()
        self.prog.close()
        self.prog = ProgramDir(ARGS.velkaro, folder=self.FOLDER)
        self.work = tempfile.mkdtemp(prefix="velkaro-cwd-")
        self.root_ini_before = os.path.exists(self.ROOT_INI)

    def tearDown(self):
        super().tearDown()
        stray = os.listdir(self.work)
        subprocess.run(["rm", "-rf", self.work])
        root_ini = os.path.exists(self.ROOT_INI)
        if root_ini and not self.root_ini_before:
            os.remove(self.ROOT_INI)
        self.assertEqual(stray, [], "files landed in the working directory")
        self.assertEqual(root_ini, self.root_ini_before, "a settings file landed in /")

    def choose_port(self, key):
        self.open_with("alt+o", OPTIONS)
        self.desktop.key(key, "alt+o")
        self.assertTrue(self.desktop.wait_gone(OPTIONS))

    def test_files_land_beside_the_program(self):
        adapter = self.adapter()
        proc, _ = self.start_main(cwd=self.work)
        self.choose_port("alt+2")
        with open(self.prog.file("Velkaro.INI"), "rb") as f:
            self.assertEqual(f.read(), b"[Optionen]\r\ncom=2\r\n")

        # The rows arrive only through the link COM2 beside the program.
        self.open_with("alt+n", NAMES)
        namen = self.prog.file("namen.DBF")
        for download in range(2):
            self.desktop.key("alt+t")
            self.assertTrue(wait_until(lambda: len(table_rows(namen)) == 30, 15),
                            "the download did not arrive")
        self.assertTrue(os.path.exists(self.prog.file("namen.BAK")))
        self.close_with("alt+s", NAMES)
        self.assertEqual(adapter.saved(adapter.names), table_rows(namen))
        self.end(proc)

    def test_folder_not_found_writes_nothing(self):
        # Without /proc the program file's path is known only as Qt decodes it, which cannot
        # name this folder.
        hide_proc = ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
                     'mount -t tmpfs none /proc && exec "$0"']
        if run(hide_proc[:-1] + ["mount -t tmpfs none /proc"]).returncode != 0:
            self.skipTest("cannot hide /proc here (needs root)")
        proc, _ = self.start_main(cwd=self.work, wrapper=hide_proc)
        self.open_with("alt+o", OPTIONS)
        self.desktop.key("alt+3", "alt+o")
        box = self.desktop.wait_window(ERROR)
        self.assertIsNotNone(box, "no error box for the settings file")
        self.screenshot(box, "fehler_ordner")
        self.desktop.key("Return")
        self.assertTrue(self.desktop.wait_gone(OPTIONS))

        self.assertTrue(self.desktop.wait_active(MAIN))
        self.desktop.key("alt+n")
        for step in ("opening", "download"):
            box = self.desktop.wait_window(ERROR)
            self.assertIsNotNone(box, f"no error box for the table ({step})")
            self.desktop.key("Return")
            self.assertTrue(self.desktop.wait_gone(ERROR))
            self.assertTrue(self.desktop.wait_active(NAMES))
            if step == "opening":
                self.desktop.key("alt+t")
        self.close_with("alt+s", NAMES)
        self.end(proc)
        self.assertEqual(sorted(os.listdir(self.prog.path)),
                         [b"velkaro"] + [os.fsencode(name) for name in MODULES])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--velkaro", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--cursor", required=True)
    parser.add_argument("--screenshots", default=os.getcwd())
    ARGS, rest = parser.parse_known_args()
    os.makedirs(ARGS.screenshots, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
