#!/usr/bin/env python3
"""The row splitter against a fixture program: every row the whole program runs is run by exactly
one entry, tags a command line or a CTest file could mangle reach the program intact, rows that
cannot be picked one by one run whole, and a program that cannot be asked is entered whole."""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None
PASSED = re.compile(r"^PASS   : TestSplitFixture::(.*)$", re.M)


def split(program, output):
    return subprocess.run(
        [sys.executable, ARGS.script, "--name", "fixture", "--program", program, "--output",
         output, "--working-directory", os.path.dirname(output), "--timeout", "60",
         "--environment", "QT_QPA_PLATFORM=offscreen;SPLIT_FIXTURE=1"],
        capture_output=True, text=True)


def entries(path):
    """(name, command) of each entry and the properties of each, as CTest itself reads them."""
    folder = os.path.dirname(path)
    with open(os.path.join(folder, "CTestTestfile.cmake"), "w", encoding="utf-8") as testfile:
        testfile.write(f"include([==[{path}]==])\n")
    shown = subprocess.run([ARGS.ctest, "--show-only=json-v1"], cwd=folder, capture_output=True,
                           check=True)
    tests, properties = [], {}
    for test in json.loads(shown.stdout)["tests"]:
        tests.append((test["name"], test["command"]))
        properties[test["name"]] = {p["name"]: p["value"] for p in test["properties"]}
    return tests, properties


def passed(command):
    done = subprocess.run(command, capture_output=True, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if done.returncode != 0:
        raise AssertionError(f"{command} failed:\n{done.stdout}{done.stderr}")
    return [name for name in PASSED.findall(done.stdout)
            if name not in ("initTestCase()", "cleanupTestCase()")]


class SplitRowsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.output = os.path.join(self.dir.name, "rows.cmake")

    def tearDown(self):
        self.dir.cleanup()

    def test_every_row_runs_in_exactly_one_entry(self):
        done = split(ARGS.fixture, self.output)
        self.assertEqual(done.returncode, 0, done.stderr)
        tests, _ = entries(self.output)
        names = [name for name, _ in tests]
        self.assertEqual(len(names), len(set(names)), names)
        split_runs = [row for _, command in tests for row in passed(command)]
        whole = passed([ARGS.fixture])
        self.assertEqual(sorted(split_runs), sorted(whole))
        self.assertEqual(len(whole), len(set(whole)) + 1)  # the doubled tag, twice

    def test_tags_reach_the_program_intact(self):
        split(ARGS.fixture, self.output)
        tests, _ = entries(self.output)
        commands = {name: command for name, command in tests}
        for tag in ("plain", "semicolon; inside", "brackets ]] and ]==] and [[", "colon: inside",
                    "Umlaut ä and ß", "quotes \" and ' and $HOME and ${X}"):
            with self.subTest(tag=tag):
                name = "fixture:rows:" + tag
                self.assertEqual(commands.get(name), [ARGS.fixture, "rows:" + tag])
                self.assertEqual(passed(commands[name]), [f"rows({tag})"])

    def test_rows_that_cannot_be_picked_run_whole(self):
        split(ARGS.fixture, self.output)
        tests, _ = entries(self.output)
        commands = dict(tests)
        for function in ("withoutData", "doubledTags", "emptyTag", "blankAtTheEnd"):
            with self.subTest(function=function):
                self.assertEqual(commands.get("fixture:" + function), [ARGS.fixture, function])

    def test_entries_keep_the_environment_and_timeout(self):
        split(ARGS.fixture, self.output)
        tests, properties = entries(self.output)
        for name, _ in tests:
            with self.subTest(name=name):
                self.assertEqual(properties[name]["WORKING_DIRECTORY"], self.dir.name)
                self.assertEqual(properties[name]["TIMEOUT"], 60)
                self.assertEqual(properties[name]["ENVIRONMENT"],
                                 ["QT_QPA_PLATFORM=offscreen", "SPLIT_FIXTURE=1"])

    def test_a_program_that_cannot_be_asked_is_entered_whole(self):
        broken = os.path.join(self.dir.name, "broken")
        with open(broken, "w", encoding="utf-8") as script:
            script.write("#!/bin/sh\nexit 3\n")
        os.chmod(broken, 0o755)
        done = split(broken, self.output)
        self.assertEqual(done.returncode, 0)
        self.assertIn("cannot list the test rows", done.stderr)
        tests, _ = entries(self.output)
        self.assertEqual(tests, [("fixture", [broken])])
        # Listed again at the next start of CTest, once the program may have been mended.
        self.assertEqual(os.stat(self.output).st_mtime, 0)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--ctest", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
