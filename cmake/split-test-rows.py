#!/usr/bin/env python3
"""Lists a Qt Test program's data rows as CTest entries, one process each.

CTest includes the written file when it starts, so the list always follows the program as built:
a function or row added later gets its entry without anyone listing it. Every function the
program names with -functions gets exactly one entry, or one per row of its data table; a
function whose rows cannot be told apart by their tags runs whole in one entry. When the program
cannot be asked, it is entered whole under its own name, so that it still runs and fails."""

import argparse
import os
import subprocess
import sys


def bracket(text):
    """A CMake bracket argument: nothing inside is expanded or split."""
    level = 0
    while "]" + "=" * level + "]" in text:
        level += 1
    return "[" + "=" * level + "[" + text + "]" + "=" * level + "]"


def ask(program, option, env):
    done = subprocess.run([program, option], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, timeout=60)
    if done.returncode != 0:
        raise RuntimeError(f"{option} ended with {done.returncode}: "
                           + done.stderr.decode(errors="replace").strip())
    return done.stdout.decode("utf-8", errors="surrogateescape").splitlines()


def entries(program, env):
    """The arguments of each entry: "function" or "function:tag", in the program's order."""
    functions = []
    for line in ask(program, "-functions", env):
        if not line.endswith("()"):
            raise RuntimeError(f"-functions printed {line!r}")
        functions.append(line[:-2])
    rows = {name: [] for name in functions}
    for line in ask(program, "-datatags", env):
        # "Class function" or "Class function tag"; a tag may hold blanks of its own.
        parts = line.split(" ", 2)
        if len(parts) < 2 or parts[1] not in rows:
            raise RuntimeError(f"-datatags printed {line!r}, not one of {functions}")
        if len(parts) == 3:
            rows[parts[1]].append(parts[2])
    result = []
    for name in functions:
        tags = rows[name]
        # Global data, an empty or doubled tag, or one a shell-less argument list cannot carry
        # whole would make "function:tag" pick other rows than the one meant.
        whole = (not tags or len(set(tags)) != len(tags)
                 or any(not t or "__global__" in t or t != t.strip() for t in tags))
        result += [name] if whole else [f"{name}:{tag}" for tag in tags]
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--name", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--working-directory", required=True)
    parser.add_argument("--timeout", required=True)
    parser.add_argument("--environment", default="")
    args = parser.parse_args()

    env = dict(kv.split("=", 1) for kv in args.environment.split(";") if "=" in kv)
    env = {**os.environ, **env}
    try:
        found = entries(args.program, env)
    except (OSError, RuntimeError, subprocess.TimeoutExpired) as error:
        print(f"{args.name}: cannot list the test rows ({error}); entered whole", file=sys.stderr)
        found = None

    lines = []
    for argument in found if found is not None else [None]:
        name = args.name if argument is None else f"{args.name}:{argument}"
        command = [args.program] + ([] if argument is None else [argument])
        lines.append(f"add_test({bracket(name)} {' '.join(bracket(c) for c in command)})")
        lines.append(f"set_tests_properties({bracket(name)} PROPERTIES"
                     f" WORKING_DIRECTORY {bracket(args.working_directory)}"
                     f" TIMEOUT {bracket(args.timeout)}"
                     f" ENVIRONMENT {bracket(args.environment)})")
    with open(args.output, "w", encoding="utf-8", errors="surrogateescape") as out:
        out.write("\n".join(lines) + "\n")
    if found is None:
        # Older than any program, so that the next start of CTest asks again.
        os.utime(args.output, (0, 0))


if __name__ == "__main__":
    main()
