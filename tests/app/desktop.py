"""A real X desktop for the acceptance suite: Xvfb with the openbox window manager, and the
program under test copied into a program directory of its own, driven by xdotool."""

import os
import pwd
import shutil
import subprocess
import tempfile
import time

from testsupport import run, wait_until


class Desktop:
    """Xvfb plus openbox on a display of their own; every X client gets this environment."""

    def __init__(self, width=1024, height=768):
        self.runtime = tempfile.mkdtemp(prefix="velkaro-xdg-")
        os.chmod(self.runtime, 0o700)
        read_fd, write_fd = os.pipe()
        # -ac: clients of another user (the write-protection case) may connect too.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-ac"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime,
                        QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        self.env.pop("QT_QPA_PLATFORMTHEME", None)
        self.openbox = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        wait_until(lambda: "Openbox" in self.x(["xwininfo", "-root", "-children"]), 10)

    def close(self):
        for proc in (self.openbox, self.xvfb):
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def x(self, args):
        return run(args, env=self.env).stdout

    def key(self, *keys):
        """Presses keys as a user would, into whatever window has the focus."""
        for k in keys:
            run(["xdotool", "key", "--clearmodifiers", k], env=self.env)
            time.sleep(0.15)

    def key_fast(self, delay_ms, *keys):
        """Presses keys in one go, delay_ms apart, as a fast typist does."""
        run(["xdotool", "key", "--clearmodifiers", "--delay", str(delay_ms), *keys], env=self.env)
        time.sleep(0.15)

    def type(self, text):
        run(["xdotool", "type", "--delay", "40", text], env=self.env)
        time.sleep(0.2)

    def windows(self, title):
        """Visible windows whose name is exactly `title`."""
        out = self.x(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"])
        return [int(w) for w in out.split()]

    def wait_window(self, title, timeout=10.0):
        found = wait_until(lambda: self.windows(title), timeout)
        return found[0] if found else None

    def wait_gone(self, title, timeout=10.0):
        return wait_until(lambda: not self.windows(title), timeout)

    def active_window_name(self):
        return self.x(["xdotool", "getactivewindow", "getwindowname"]).strip()

    def wait_active(self, title, timeout=10.0):
        return wait_until(lambda: self.active_window_name() == title, timeout)

    def geometry(self, window):
        """Client area of a window: (x, y, width, height) on the screen."""
        out = self.x(["xwininfo", "-id", str(window)])
        values = {}
        for line in out.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    values[key] = int(line.split(":")[1])
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"],
                values["Width"], values["Height"])

    def outer_geometry(self, window):
        """Place and size with the window manager's frame, as the user sees the window."""
        out = self.x(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"])
        left, right, top, bottom = 0, 0, 0, 0
        if "=" in out:
            left, right, top, bottom = [int(v) for v in out.split("=")[1].split(",")]
        x, y, width, height = self.geometry(window)
        return (x - left, y - top, width + left + right, height + top + bottom)

    def screen_size(self):
        out = self.x(["xdpyinfo"])
        for line in out.splitlines():
            if "dimensions:" in line:
                width, height = line.split()[1].split("x")
                return int(width), int(height)
        return None

    def outer_size(self, window):
        return self.outer_geometry(window)[2:]

    def is_viewable(self, window):
        return "IsViewable" in self.x(["xwininfo", "-id", str(window)])

    def point_at(self, window):
        """Puts the mouse pointer in the middle of a window."""
        x, y, width, height = self.geometry(window)
        run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2)],
            env=self.env)

    def minimise(self, window):
        run(["xdotool", "windowminimize", "--sync", str(window)], env=self.env)

    def screenshot(self, window, path):
        run(["import", "-window", str(window), path], env=self.env)
        return path

    @staticmethod
    def picture_has_content(path):
        """Neither blank nor black: the picture's grey levels vary."""
        out = run(["convert", path, "-colorspace", "Gray", "-format",
                   "%[fx:standard_deviation] %[fx:mean]", "info:"]).stdout.split()
        if len(out) != 2:
            return False
        deviation, mean = float(out[0]), float(out[1])
        return deviation > 0.02 and 0.02 < mean < 0.98


# The modules that lie beside the program file: the command line, the windows and the numbering
# plan of imports.
MODULES = ["velkaro-befehle.so", "velkaro-fenster.so", "velkaro-rufnummern.so"]


class ProgramDir:
    """Velkaro copied into a directory of its own, as it is installed: its files live beside it.
    With `folder` (bytes, any name the file system takes) the program lives in a folder of that
    name inside the temporary directory, and every path is bytes."""

    def __init__(self, velkaro, owner=None, folder=None):
        self.base = tempfile.mkdtemp(prefix="velkaro-prog-")
        os.chmod(self.base, 0o755)
        self.path = self.base
        if folder is not None:
            self.path = os.path.join(os.fsencode(self.base), folder)
            os.mkdir(self.path, 0o755)
        self.program = os.path.join(self.path, self.name("velkaro"))
        shutil.copy2(velkaro, self.program)
        # The modules go with the program, as an install puts them beside it.
        for module in MODULES:
            shutil.copy2(os.path.join(os.path.dirname(velkaro), module), self.file(module))
        if owner:
            entry = pwd.getpwnam(owner)
            os.chown(self.path, entry.pw_uid, entry.pw_gid)

    def name(self, name):
        return os.fsencode(name) if isinstance(self.path, bytes) else name

    def file(self, name):
        return os.path.join(self.path, self.name(name))

    def close(self):
        shutil.rmtree(self.base, ignore_errors=True)
