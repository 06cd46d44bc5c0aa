#!/usr/bin/python3
"""The command line's figures, run by hand: bench/cli_bench.py [BUILD_DIR] [RUNS]

1. Start-up to the first byte on the port: the time from starting a program until the first
   byte it writes arrives on the far side of a pseudo-terminal, for the floor program
   (build/bench/cli_floor: Qt Core, opens the port, writes "AT\\r") and for velkaro hochladen
   (a table of 10 names, imported first; an upload sends at once, where a download first waits
   for half a second of quiet on the line), alternated start by start in one run. velkaro's
   table equals its newest backup copy; "with copy" removes the copies first, so each start
   takes one, written and synced, before it sends.
2. Download of the simulated adapter's 30-name sample at 240 bytes a second, against the line
   time of its bytes plus --ruhe plus 0.3 s.
3. Upload of the same list, against the line time of its bytes plus 0.3 s.
No display is needed; the adapter is started here, on a folder of its own."""
import os
import pty
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import termios
import time
import tty

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
velkaro = os.path.join(build, 'bin', 'velkaro')
sim = os.path.join(build, 'bin', 'velkaro-sim')
floor = os.path.join(build, 'bench', 'cli_floor')
contacts = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'data',
                        'contacts', 'names.vcf')
for program in (velkaro, sim, floor):
    if not os.access(program, os.X_OK):
        sys.exit(f'build {program} first')

env = {k: v for k, v in os.environ.items()
       if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM')}
QUIET = 3
BYTES_PER_SECOND = 240


def first_byte_ms(command_for):
    """Milliseconds from the start of the program to its first byte on the port."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    device = os.ttyname(slave)
    start = time.perf_counter()
    process = subprocess.Popen(command_for(device), env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    ready, _, _ = select.select([master], [], [], 10)
    end = time.perf_counter()
    # Killed outright: a stopped command would remove the backup copy it took, and the next
    # start would take it again.
    process.kill()
    process.wait()
    os.close(master)
    os.close(slave)
    if not ready:
        sys.exit(f'{command_for(device)[0]} wrote nothing')
    return (end - start) * 1000


def startup():
    tables = tempfile.mkdtemp()
    subprocess.run([velkaro, 'importieren', contacts, '--verzeichnis', tables], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    backups = os.path.join(tables, 'Sicherungen')
    upload = [velkaro, 'hochladen', 'namen', '--verzeichnis', tables, '--trotzdem', '--geraet']

    def with_copy(device):
        # The table differs from its newest copy: a copy is taken, written and synced, first.
        shutil.rmtree(backups, ignore_errors=True)
        return upload + [device]

    commands = {
        'floor': lambda device: [floor, device],
        'velkaro': lambda device: upload + [device],
        'with copy': with_copy,
    }
    times = {name: [] for name in commands}
    for _ in range(2):  # warm the page cache
        for command in commands.values():
            first_byte_ms(command)
    for _ in range(runs):
        # Alternated start by start, so that a slow moment of the machine hits all alike.
        for name, command in commands.items():
            times[name].append(first_byte_ms(command))
    medians = {name: statistics.median(values) for name, values in times.items()}
    print(f'Start-up to the first byte on the port, medians of {runs} starts each:')
    for name, value in medians.items():
        print(f'  {name:10} {value:7.1f} ms  (min {min(times[name]):.1f}, '
              f'max {max(times[name]):.1f})')
    for name in ('velkaro', 'with copy'):
        ratios = sorted(v / f for v, f in zip(times[name], times['floor']))
        print(f'  ratio {name} / floor {medians[name] / medians["floor"]:.2f} of the medians, '
              f'{statistics.median(ratios):.2f} pair by pair (goal for velkaro: at most 1.3)')


def start_adapter(folder):
    adapter = subprocess.Popen([sim, '--dir', folder, '--port', '2'], stdout=subprocess.PIPE,
                               text=True)
    if not adapter.stdout.readline().startswith('ready '):
        sys.exit('the simulated adapter did not start')
    return adapter


def timed(arguments):
    start = time.perf_counter()
    done = subprocess.run([velkaro] + arguments, env=env, capture_output=True)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f'velkaro {" ".join(arguments)}: {done.stderr.decode()}')
    return elapsed


def transfers():
    folder = tempfile.mkdtemp()
    adapter = start_adapter(folder)
    try:
        port = ['--geraet', os.path.join(folder, 'COM2'), '--verzeichnis', folder]
        trace = os.path.join(folder, 'protokoll.txt')
        downloads, uploads = [], []
        for _ in range(5):
            downloads.append(timed(['herunterladen', 'namen', '--ruhe', str(QUIET),
                                    '--protokoll', trace] + port))
            uploads.append(timed(['hochladen', 'namen'] + port))
        with open(trace, 'rb') as f:
            lines = f.read().split(b'\n')[:-1]
    finally:
        adapter.terminate()
        adapter.wait()
    # The adapter ends each line with CR LF; an upload line is the reply line with "," for its
    # separator and one CR.
    received = sum(len(line) + 2 for line in lines)
    records = [line for line in lines if line.startswith(b'ATNS')]
    sent = len(b'AT\rATNC\r') + sum(len(line) + 1 for line in records)
    line_down = received / BYTES_PER_SECOND
    line_up = sent / BYTES_PER_SECOND
    print(f'Download of {len(records)} names ({received} bytes, line time {line_down:.2f} s), '
          f'--ruhe {QUIET}:')
    print(f'  median {statistics.median(downloads):.2f} s, max {max(downloads):.2f} s; '
          f'goal {line_down + QUIET + 0.3:.2f} s')
    print(f'Upload of {len(records)} names ({sent} bytes, line time {line_up:.2f} s):')
    print(f'  median {statistics.median(uploads):.2f} s, max {max(uploads):.2f} s; '
          f'goal {line_up + 0.3:.2f} s')


startup()
transfers()
