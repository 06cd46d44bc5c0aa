"""What the Python tests of every folder share: waiting for a condition, the simulated adapter as
a child process, stopping child processes at a test's end, and table and list files read on
their own, without the program's code."""

import os
import signal
import struct
import subprocess
import time


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def wait_until(predicate, timeout=10.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            return value
        time.sleep(interval)


def stop(procs, timeout=5):
    """Ends child processes that still run (SIGTERM, then SIGKILL after `timeout` seconds) and
    closes their pipes."""
    for proc in procs:
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        for pipe in (proc.stdin, proc.stdout, proc.stderr):
            if pipe:
                pipe.close()


def table_rows(path):
    """The rows of a table file, read on their own: (name, telefon) bytes of every live record."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return []
    if len(data) < 32:
        return []
    count, header, record = struct.unpack_from("<IHH", data, 4)
    rows = []
    for i in range(count):
        rec = data[header + i * record: header + (i + 1) * record]
        if len(rec) < 41 or rec[:1] == b"*":
            continue
        rows.append((rec[1:21].rstrip(b" "), rec[21:41].rstrip(b" ")))
    return rows


def entry_file(path):
    """A list as the simulated adapter saves it: (key, value) bytes, one "key,value" line each."""
    with open(path, "rb") as f:
        return [tuple(line.split(b",", 1)) for line in f.read().split(b"\n") if line]


class Adapter:
    """The simulated phone adapter (the velkaro-sim at `sim`) on COM2 of a program directory, its
    lists in that directory's sim-namen.txt and sim-konfig.txt; `extra` are further options."""

    def __init__(self, sim, directory, *extra):
        directory = os.fsencode(directory)
        self.names = os.path.join(directory, b"sim-namen.txt")
        self.config = os.path.join(directory, b"sim-konfig.txt")
        self.proc = subprocess.Popen(
            [sim, "--dir", directory, "--port", "2", "--names", self.names, "--config",
             self.config, *extra], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.ready()

    def ready(self):
        line = self.proc.stdout.readline()
        if not line.startswith(b"ready "):
            raise RuntimeError("the simulated adapter did not start")
        return time.monotonic()

    def saved(self, path):
        """Asks the adapter to save its lists and reads one of them back."""
        if os.path.exists(path):
            os.remove(path)
        self.proc.send_signal(signal.SIGUSR1)
        wait_until(lambda: os.path.exists(path), 5)
        return entry_file(path)

    def close(self):
        stop([self.proc], 10)
