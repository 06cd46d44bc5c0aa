#!/usr/bin/python3
"""Writes the dBase fixtures of the storage tests with python3-dbf, a reader and writer
independent of ours. Run from this directory: /usr/bin/python3 make_fixtures.py"""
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
