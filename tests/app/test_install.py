#!/usr/bin/python3
"""The installed program as one folder: `cmake --install` into a fresh folder, then the program
run from another working directory, by command and with its windows (offscreen). The program
file loads only Qt Core; the windows and the numbering plan of imports are modules beside it,
and a program file without them says in German what is missing.

Usage: test_install.py --build BUILD_DIR --cmake CMAKE --contacts tests/data/contacts"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def needed(path):
    """The shared objects a file names as needed (readelf -d)."""
    out = subprocess.run(["readelf", "-d", path], check=True, capture_output=True,
                         text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def run(program, args, cwd, env, timeout=60):
    return subprocess.run([program] + args, cwd=cwd, env=env, capture_output=True,
                          timeout=timeout)


def private_env(home):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_LOGGING_RULES")}
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), QT_QPA_PLATFORM="offscreen",
               LANG="C.UTF-8")
    return env


def wait_for(process, text, seconds):
    """Reads the process's standard error until `text` appears; returns what it read."""
    seen = b""
    deadline = time.monotonic() + seconds
    os.set_blocking(process.stderr.fileno(), False)
    while time.monotonic() < deadline and text not in seen:
        chunk = process.stderr.read()
        if chunk:
            seen += chunk
        elif process.poll() is not None:
            break
        else:
            time.sleep(0.05)
    return seen


def check_link_lines(prefix):
    for name in needed(os.path.join(prefix, "velkaro")):
        check(not re.search(r"Qt6|icu|xcb|X11|phonenumber|protobuf|absl", name),
              f"the program file loads {name} at every start")
    commands = needed(os.path.join(prefix, "velkaro-befehle.so"))
    for name in commands:
        check(not re.search(r"Qt6(Gui|Widgets|Network)|xcb|X11|phonenumber|protobuf|absl", name),
              f"the command module loads {name} at every command")
    check(any(name.startswith("libQt6Core") for name in commands),
          "the command module links Qt Core")
    windows = needed(os.path.join(prefix, "velkaro-fenster.so"))
    check(any(name.startswith("libQt6Widgets") for name in windows),
          "the window module links Qt Widgets")
    for name in windows:
        check(not re.search(r"Qt6Network|phonenumber|protobuf|absl", name),
              f"the window module loads {name} at every window start")
    check(any(name.startswith("libphonenumber") for name in
              needed(os.path.join(prefix, "velkaro-rufnummern.so"))),
          "the numbering plan module links libphonenumber")


def check_commands(prefix, contacts, work, env):
    program = os.path.join(prefix, "velkaro")
    tables = os.path.join(work, "tabellen")
    os.mkdir(tables)
    imported = run(program, ["importieren", os.path.join(contacts, "names.vcf"),
                             "--verzeichnis", tables], work, env)
    check(imported.returncode == 0,
          f"import from another folder: exit {imported.returncode} {imported.stderr!r}")
    # Dialled from Germany and back to the international form: both through the numbering plan.
    exported = run(program, ["exportieren", "-", "--format", "vcard", "--verzeichnis", tables],
                   work, env)
    check(exported.returncode == 0 and b"TEL;TYPE=VOICE:+48601234567" in exported.stdout,
          f"export after the import: exit {exported.returncode} {exported.stdout[:200]!r}")


def check_windows(prefix, work, env):
    program = os.path.join(prefix, "velkaro")
    env = dict(env, QT_LOGGING_RULES="velkaro.instance.debug=true")
    first = subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    try:
        log = wait_for(first, b"listening as", 60)
        check(b"listening as" in log, f"the windows start from the installed folder: {log!r}")
        # A second start finds the first through its socket and hands over.
        second = run(program, [], work, env, timeout=30)
        check(second.returncode == 0, f"second start: exit {second.returncode}")
        log = wait_for(first, b"brought forward", 30)
        check(b"brought forward" in log, "the first window start was not brought forward")
        check(first.poll() is None, "the first start ended")
    finally:
        first.terminate()
        first.wait(30)


def check_alone(prefix, contacts, work, env):
    """The program file copied with its command module but without the windows' module and the
    numbering plan: commands that need neither still run."""
    alone = os.path.join(work, "allein")
    os.mkdir(alone)
    program = os.path.join(alone, "velkaro")
    shutil.copy2(os.path.join(prefix, "velkaro"), program)
    shutil.copy2(os.path.join(prefix, "velkaro-befehle.so"), alone)
    version = run(program, ["--version"], work, env)
    check(version.returncode == 0 and version.stdout.startswith(b"velkaro "),
          f"--version without modules: exit {version.returncode}")
    module = os.path.join(alone, "velkaro-fenster.so")
    # What lies where the windows' module belongs, and what the program then says.
    cases = [
        ("missing", None, "fehlt: Velkaro ist unvollständig installiert"),
        ("not a module", b"kein Modul\n",
         "kann nicht geladen werden: eine Bibliothek, die er braucht, fehlt oder passt nicht"),
        ("another module", os.path.join(prefix, "velkaro-rufnummern.so"),
         "passt nicht zu diesem Programm"),
    ]
    for name, content, said in cases:
        if isinstance(content, bytes):
            with open(module, "wb") as f:
                f.write(content)
        elif content:
            shutil.copy2(content, module)
        windows = run(program, [], work, env)
        expected = f"velkaro: Der Programmteil {module} {said}.\n"
        check(windows.returncode == 1 and windows.stderr.decode() == expected,
              f"windows, module {name}: exit {windows.returncode} {windows.stderr!r}")
        if os.path.exists(module):
            os.remove(module)
    tables = os.path.join(alone, "tabellen")
    os.mkdir(tables)
    imported = run(program, ["importieren", os.path.join(contacts, "names.vcf"),
                             "--verzeichnis", tables], work, env)
    check(imported.returncode == 3 and
          b"velkaro-rufnummern.so fehlt: Velkaro ist unvollst\xc3\xa4ndig installiert; es wurde "
          b"nichts importiert." in imported.stderr,
          f"import without the numbering plan: exit {imported.returncode} {imported.stderr!r}")
    check(not os.path.exists(os.path.join(tables, "namen.DBF")),
          "an import that failed left a table behind")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--contacts", required=True, help="tests/data/contacts")
    args = parser.parse_args()
    contacts = os.path.abspath(args.contacts)
    with tempfile.TemporaryDirectory() as root:
        prefix = os.path.join(root, "Velkaro")
        subprocess.run([args.cmake, "--install", args.build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        work = os.path.join(root, "anderswo")
        os.mkdir(work)
        env = private_env(root)
        check_link_lines(prefix)
        check_commands(prefix, contacts, work, env)
        check_windows(prefix, work, env)
        check_alone(prefix, contacts, work, env)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
