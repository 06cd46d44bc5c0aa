#!/usr/bin/python3
"""Writes the dBase fixtures of the storage tests with python3-dbf, a reader and writer
independent of ours. Run from this directory: /usr/bin/python3 make_fixtures.py"""
import struct

import dbf


def write(path, fields, rows, codepage='cp850', deleted=(), ldid=None):
    table = dbf.Table(path, fields, dbf_type='db3', codepage=codepage)
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    for index in deleted:
        dbf.delete(table[index])
    table.close()
    if ldid is not None:
        with open(path, 'r+b') as f:
            f.seek(29)
            f.write(bytes([ldid]))


def write_in(path, ldid, codec, rows):
    """A table in a code page python3-dbf has no driver byte for: written with placeholders, then
    the driver byte and the field bytes put in place."""
    write(path, LAYOUT, [('x', 'x')] * len(rows), ldid=ldid)
    with open(path, 'r+b') as f:
        header = f.read(32)
        header_length, record_length = struct.unpack('<HH', header[8:12])
        for i, row in enumerate(rows):
            f.seek(header_length + i * record_length + 1)
            f.write(b''.join(v.encode(codec).ljust(20, b' ') for v in row))


def write_dbase7(path, rows):
    """A dBase 7 table: a 68-byte header holding the language driver's name, then 48-byte field
    descriptors. python3-dbf cannot write this level."""
    fields = [(b'NAME', 20), (b'TELEFON', 20)]
    header_length = 68 + 48 * len(fields) + 1
    record_length = 1 + sum(w for _, w in fields)
    out = bytearray(struct.pack('<BBBBIHH', 0x04, 124, 6, 1, len(rows), header_length,
                                record_length))
    out += bytes(32 - len(out))
    out += b'DB437DE0'.ljust(32, b'\0') + bytes(4)
    for name, width in fields:
        out += name.ljust(32, b'\0') + b'C' + bytes([width, 0]) + bytes(13)
    out += b'\r'
    for row in rows:
        out += b' ' + b''.join(v.encode('cp437').ljust(20, b' ') for v in row)
    out += b'\x1a'
    with open(path, 'wb') as f:
        f.write(out)


LAYOUT = 'name C(20); telefon C(20)'
ROWS = [('Müller', '0301234'), ('Gelöscht', '999'), ('Schmidt', '089 55')]

write('namen.DBF', LAYOUT, ROWS, deleted=[1])
write('ldid01.DBF', LAYOUT, [('Müller Ä', '1')], codepage='cp437')
write('ldid02.DBF', LAYOUT, [('Müller Ä', '1')], codepage='cp850')
write('ldid57.DBF', LAYOUT, [('Müller Ä €', '1')], codepage='cp1252', ldid=0x57)
write('ldid03.DBF', LAYOUT, [('Müller Ä €', '1')], codepage='cp1252')
write('ldid00.DBF', LAYOUT, [('Müller Ä', '1')], codepage='cp850', ldid=0)
write('third_field.DBF', LAYOUT + '; extra C(5)', [('A', '1', 'x')])
write('numeric_field.DBF', 'name C(20); telefon N(19,0)', [('A', 1)])
write('width21.DBF', 'name C(21); telefon C(20)', [('A', '1')])
write('reversed.DBF', 'telefon C(20); name C(20)', [('0301234', 'Müller')])
write('only_name.DBF', 'name C(20)', [('Müller',)])
write_dbase7('dbase7.DBF', [('Müller', '0301234')])
write_in('ldid87.DBF', 0x87, 'cp852', [('Łódź', '1')])
write_in('ldidCC.DBF', 0xCC, 'cp1257', [('Šiauliai Ąžuolas', '1')])
write_in('ldid86.DBF', 0x86, 'cp737', [('Αθήνα', '1')])
write_in('ldid88.DBF', 0x88, 'cp857', [('İstanbul ğ', '1')])
write_in('ldid6C.DBF', 0x6C, 'cp863', [('Québec Ç', '1')])
write_in('ldid7D.DBF', 0x7D, 'cp1255', [('שלום', '1')])
write_in('ldid96.DBF', 0x96, 'mac_cyrillic', [('Москва', '1')])
