"""Reads an exported file with an independent reader and prints its rows, one a line, fields
joined by "|". Fails (exit 1) when the file breaks a rule of its format.

    read_export.py vcard FILE   -- python3-vobject; prints FN|TEL
    read_export.py csv FILE     -- Python's csv module; prints the fields of every row
"""
import csv
import sys

import vobject


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def read_vcard(path):
    data = open(path, "rb").read()
    if b"\n" in data.replace(b"\r\n", b""):
        fail("a line ends without CR LF")
    for line in data.split(b"\r\n"):
        if len(line) > 75:
            fail("line longer than 75 octets: %r" % line)
        if b"QUOTED-PRINTABLE" in line.upper():
            fail("quoted-printable used")
    text = data.decode("utf-8")  # raises on anything but UTF-8
    for card in vobject.readComponents(text, validate=True):
        if card.version.value != "3.0":
            fail("version %s" % card.version.value)
        tels = card.contents.get("tel", [])
        for tel in tels:
            if tel.params.get("TYPE") != ["VOICE"]:
                fail("TEL type %r" % tel.params.get("TYPE"))
        number = tels[0].value if tels else ""
        card.n  # every card has N
        print("%s|%s" % (card.fn.value, number))


def read_csv(path):
    data = open(path, "rb").read()
    if not data.startswith(b"\xef\xbb\xbf"):
        fail("no byte order mark")
    if b"\n" in data.replace(b"\r\n", b""):
        fail("a line ends without CR LF")
    with open(path, newline="", encoding="utf-8-sig") as f:
        for row in csv.reader(f, delimiter=";", strict=True):
            print("|".join(row))


if __name__ == "__main__":
    {"vcard": read_vcard, "csv": read_csv}[sys.argv[1]](sys.argv[2])
