#!/usr/bin/python3
"""Writes the tables of the upload check tests with python3-dbf, as another program would have
made them: values the windows would refuse, stored all the same. Run from this directory:
/usr/bin/python3 make_fixtures.py"""
import dbf

LAYOUT = 'name C(20); telefon C(20)'


def write(path, rows, deleted=()):
    table = dbf.Table(path, LAYOUT, dbf_type='db3', codepage='cp850')
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    for index in deleted:
        dbf.delete(table[index])
    table.close()


write('namen.DBF', [
    ('Otto, Anna', '0301234'),
    ('', '0891234'),
    ('Schulz', '030-1234'),
    ('Zeile\rzwei', '0401'),
    ('Müller', '0301234'),
    ('Müller', '0301234'),
    ('Keller', '+49 30 1234'),
])

write('Konfig.DBF', [
    ('MSNNBA', '4711'),
    ('MSNTX\u2500', '1'),
    ('', '5'),
    ('ZIEL;1', '0301'),
    ('MSNNBA', '4712'),
    ('VOLUMA', 'a\tb'),
])

# No row left: its only record is marked deleted.
write('leer.DBF', [('Gelöscht', '0301234')], deleted=[0])
