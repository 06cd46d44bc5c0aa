"""Reads an exported file with an independent reader and prints its rows, one a line, fields
joined by "|". Fails (exit 1) when the file breaks a rule of its format.

    read_export.py vcard FILE     -- python3-vobject; prints FN|TEL|TYPE
    read_export.py csv FILE       -- Python's csv module; prints the fields of every row
    read_export.py fritzbox FILE  -- Python's xml.etree; prints realName|number|type
"""
import csv
import sys
import xml.etree.ElementTree as ET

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
            types = tel.params.get("TYPE", [])
            if len(types) != 1 or types[0] not in ("VOICE", "CELL", "HOME", "WORK", "FAX"):
                fail("TEL type %r" % types)
        number = tels[0].value if tels else ""
        kind = tels[0].params["TYPE"][0] if tels else ""
        # The list holds one name: all of it is the family name, nothing is guessed apart.
        n = card.n.value
        if n.family != card.fn.value.strip() or n.given or n.additional:
            fail("N %r for FN %r" % (str(n), card.fn.value))
        print("%s|%s|%s" % (card.fn.value, number, kind))


def read_csv(path):
    data = open(path, "rb").read()
    if not data.startswith(b"\xef\xbb\xbf"):
        fail("no byte order mark")
    if b"\n" in data.replace(b"\r\n", b""):
        fail("a line ends without CR LF")
    with open(path, newline="", encoding="utf-8-sig") as f:
        for row in csv.reader(f, delimiter=";", strict=True):
            for cell in row:
                # A spreadsheet would run these as formulas.
                if cell[:1] in ("=", "+", "-", "@", "\t", "\r"):
                    fail("cell %r starts a formula" % cell)
            print("|".join(row))


def read_fritzbox(path):
    root = ET.parse(path).getroot()
    if root.tag != "phonebooks":
        fail("root %s" % root.tag)
    books = root.findall("phonebook")
    if len(books) != 1 or not books[0].get("name"):
        fail("%d phone books" % len(books))
    ids = set()
    for contact in books[0]:
        if contact.tag != "contact":
            fail("element %s in the phone book" % contact.tag)
        if contact.findtext("category") != "0":
            fail("category %r" % contact.findtext("category"))
        name = contact.findtext("person/realName")
        if name is None:
            fail("contact without person/realName")
        telephony = contact.find("telephony")
        numbers = telephony.findall("number")
        if telephony.get("nid") != str(len(numbers)):
            fail("nid %r for %d numbers" % (telephony.get("nid"), len(numbers)))
        for number in numbers:
            if number.get("type") not in ("home", "mobile", "work", "fax_work"):
                fail("number type %r" % number.get("type"))
            if number.get("prio") is None or number.get("id") is None:
                fail("number without prio or id")
        uid = contact.findtext("uniqueid")
        if not uid or uid in ids:
            fail("uniqueid %r" % uid)
        ids.add(uid)
        number = numbers[0].text if numbers else ""
        kind = numbers[0].get("type") if numbers else ""
        print("%s|%s|%s" % (name, number, kind))


if __name__ == "__main__":
    {"vcard": read_vcard, "csv": read_csv, "fritzbox": read_fritzbox}[sys.argv[1]](sys.argv[2])
