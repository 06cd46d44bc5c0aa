#!/usr/bin/env python3
"""Checks the handbook's pages: every link and image they reference exists, every "#anchor"
names an id of its page, no id stands twice on a page, no page is unreachable from index.html,
and nothing is fetched from outside (the handbook must open without a network).

Run on the sources, on the copy the build puts beside the program and on an installed copy;
and on a small broken fixture, whose faults it must find, so that a checker that finds
nothing is not mistaken for a handbook without faults."""

import argparse
import os
import subprocess
import sys
import tempfile
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = []
        self.links = []  # (attribute, value)

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name == "id" and value:
                self.ids.append(value)
            elif name in ("href", "src") and value is not None:
                self.links.append((name, value))


def read_page(path):
    page = Page()
    with open(path, encoding="utf-8") as f:
        page.feed(f.read())
    return page


def check(folder):
    """Returns the faults found, one German-free line each, sorted."""
    faults = []
    pages = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".html"):
            pages[name] = read_page(os.path.join(folder, name))
    if "index.html" not in pages:
        return ["index.html missing"]

    for name, page in pages.items():
        seen = set()
        for anchor in page.ids:
            if anchor in seen:
                faults.append(f"{name}: id '{anchor}' twice")
            seen.add(anchor)

    linked = {"index.html"}
    for name, page in pages.items():
        for attribute, value in page.links:
            parts = urlsplit(value)
            if parts.scheme or parts.netloc:
                faults.append(f"{name}: {attribute}={value} leaves the handbook")
                continue
            if parts.path:
                target = os.path.normpath(os.path.join(folder, unquote(parts.path)))
            else:
                target = os.path.join(folder, name)
            if not os.path.isfile(target):
                faults.append(f"{name}: {attribute}={value} does not exist")
                continue
            target_name = os.path.relpath(target, folder)
            if target_name in pages:
                linked.add(target_name)
            if parts.fragment:
                if target_name not in pages:
                    faults.append(f"{name}: {value} has an anchor on a file that is no page")
                elif unquote(parts.fragment) not in pages[target_name].ids:
                    faults.append(f"{name}: {value} names no id of {target_name}")

    for name in pages:
        if name not in linked:
            faults.append(f"{name}: no page links to it")
    return sorted(faults)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sources", required=True, help="docs/handbuch of the sources")
    parser.add_argument("--fixture", required=True, help="a broken handbook and its faults")
    parser.add_argument("--build", help="the build folder, whose bin/ holds the program")
    parser.add_argument("--cmake", default="cmake", help="the cmake that installs the build")
    args = parser.parse_args()
    failed = False

    def report(what, faults):
        nonlocal failed
        for fault in faults:
            print(f"{what}: {fault}")
        failed = failed or bool(faults)

    with open(os.path.join(args.fixture, "faults.txt"), encoding="utf-8") as f:
        expected = sorted(line.strip() for line in f if line.strip())
    found = check(args.fixture)
    if found != expected:
        print("the broken fixture gives other faults than expected:")
        print("  found:    " + "\n            ".join(found))
        print("  expected: " + "\n            ".join(expected))
        failed = True

    report("sources", check(args.sources))
    if args.build:
        beside = os.path.join(args.build, "bin", "docs", "handbuch")
        report("beside the program in the build", check(beside))
        # The installed folder, as `cmake --install` leaves it.
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run([args.cmake, "--install", args.build, "--prefix", prefix],
                           check=True, stdout=subprocess.DEVNULL)
            report("installed", check(os.path.join(prefix, "docs", "handbuch")))
            if not os.path.isfile(os.path.join(prefix, "velkaro")):
                report("installed", ["the program is not beside the handbook"])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
