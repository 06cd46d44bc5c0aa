#!/usr/bin/python3
"""Address-book imports, run by hand: bench/import_bench.py [BUILD_DIR] [RUNS]

Generates in a scratch folder, each written as its program writes it:
1. 10,000 contacts in each format the import reads (vCard 3.0, both Google CSV layouts,
   Outlook.com, German Outlook in Windows-1252, Thunderbird, the FRITZ!Box phone book), each
   contact with a name with umlauts, an e-mail address and a mobile number
   (one number each, and a vCard with two each);
2. hostile files: 50 MB on one line (a CSV number, a vCard number, an XML name), a card with
   1,000,000 TEL lines, a CSV of 100,000 columns.
Each file is imported by `velkaro importieren FILE --verzeichnis DIR` into an empty folder, RUNS
times (5), under /usr/bin/time; printed are the median wall and CPU (user + system) times and the
largest peak RSS of the whole process, against the bounds: 1 s and 50 MB for an address book,
2 s and 100 MB for a hostile file. The bound is checked on CPU time, which a busy machine does not
stretch as it stretches wall time. No display is needed."""
import os
import statistics
import subprocess
import sys
import tempfile

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
velkaro = os.path.join(build, 'bin', 'velkaro')
if not os.access(velkaro, os.X_OK):
    sys.exit(f'build {velkaro} first')
env = {k: v for k, v in os.environ.items()
       if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM')}
CONTACTS = 10000
MB = 1 << 20


def csv_line(cells):
    out = []
    for c in cells:
        if any(ch in c for ch in ',";\n'):
            c = '"' + c.replace('"', '""') + '"'
        out.append(c)
    return ','.join(out)


def person(i):
    return f'Jürgen{i}', f'Müller-Lüdenscheid{i}', f'+49 171 {1000000 + i}', f'030 {2000000 + i}'


def vcard(numbers=1):
    out = []
    for i in range(CONTACTS):
        given, family, mobile, home = person(i)
        tels = f'TEL;TYPE=CELL:{mobile}\r\n' + (f'TEL;TYPE=HOME:{home}\r\n' if numbers > 1 else '')
        out.append(f'BEGIN:VCARD\r\nVERSION:3.0\r\nN:{family};{given};;;\r\nFN:{given} {family}\r\n'
                   f'EMAIL;TYPE=INTERNET:j{i}@example.org\r\n{tels}END:VCARD\r\n')
    return ''.join(out).encode('utf-8')


def google():
    titles = ['First Name', 'Middle Name', 'Last Name', 'Phonetic First Name', 'Nickname',
              'Organization Name', 'Notes', 'Labels', 'E-mail 1 - Label', 'E-mail 1 - Value',
              'Phone 1 - Label', 'Phone 1 - Value', 'Phone 2 - Label', 'Phone 2 - Value']
    rows = [csv_line(titles)]
    for i in range(CONTACTS):
        given, family, mobile, home = person(i)
        rows.append(csv_line([given, '', family, '', '', '', 'Notiz', '* myContacts', '* Home',
                              f'j{i}@example.org', 'Mobile', mobile, '', '']))
    return ('\n'.join(rows) + '\n').encode('utf-8')


def google_legacy():
    titles = ['Name', 'Given Name', 'Additional Name', 'Family Name', 'Yomi Name', 'Notes',
              'Group Membership', 'E-mail 1 - Type', 'E-mail 1 - Value', 'Phone 1 - Type',
              'Phone 1 - Value', 'Phone 2 - Type', 'Phone 2 - Value', 'Organization 1 - Name']
    rows = [csv_line(titles)]
    for i in range(CONTACTS):
        given, family, mobile, home = person(i)
        rows.append(csv_line([f'{family}, {given}', given, '', family, '', '', '* My Contacts',
                              '* Home', f'j{i}@example.org', 'Mobile', mobile, '', '', '']))
    return ('\r\n'.join(rows) + '\r\n').encode('utf-8')


OUTLOOK_EN = ['First Name', 'Middle Name', 'Last Name', 'Title', 'E-mail Address', 'Home Phone',
              'Home Phone 2', 'Business Phone', 'Mobile Phone', 'Business Fax', 'Company',
              'Job Title', 'Business Street', 'Business City', 'Notes']
OUTLOOK_DE = ['Anrede', 'Vorname', 'Weitere Vornamen', 'Nachname', 'Firma', 'Position',
              'Fax geschäftlich', 'Telefon geschäftlich', 'Telefon privat', 'Mobiltelefon',
              'E-Mail-Adresse', 'Notizen', 'Priorität', 'Privat']


def outlook_com():
    rows = [csv_line(OUTLOOK_EN)]
    for i in range(CONTACTS):
        given, family, mobile, home = person(i)
        rows.append(csv_line([given, '', family, '', f'j{i}@example.org', '', '', '', mobile,
                              '', 'Firma GmbH', '', 'Hauptstraße 1', 'Berlin', 'Notiz, lang']))
    return b'\xef\xbb\xbf' + ('\r\n'.join(rows) + '\r\n').encode('utf-8')


def outlook_de():
    rows = [','.join(f'"{t}"' for t in OUTLOOK_DE)]
    for i in range(CONTACTS):
        given, family, mobile, home = person(i)
        cells = ['Herr', given, '', family, '', '', '', '', '', mobile, f'j{i}@example.org',
                 'Notiz', 'Normal', 'Aus']
        rows.append(','.join(f'"{c}"' for c in cells))
    return ('\r\n'.join(rows) + '\r\n').encode('cp1252')


def thunderbird():
    titles = ['First Name', 'Last Name', 'Display Name', 'Nickname', 'Primary Email',
              'Work Phone', 'Home Phone', 'Fax Number', 'Pager Number', 'Mobile Number',
              'Organization', 'Notes']
    rows = [csv_line(titles)]
    for i in range(CONTACTS):
        given, family, mobile, home = person(i)
        rows.append(csv_line([given, family, f'{given} {family}', '', f'j{i}@example.org', '',
                              '', '', '', mobile, '', '']))
    return ('\n'.join(rows) + '\n').encode('utf-8')


def fritzbox():
    out = ['<?xml version="1.0" encoding="utf-8"?>\n<phonebooks>\n<phonebook name="Telefonbuch">\n']
    for i in range(CONTACTS):
        given, family, mobile, home = person(i)
        out.append(f'<contact>\n<category>0</category>\n<person>\n<realName>{family}, {given}'
                   f'</realName>\n</person>\n<telephony nid="1">\n<number type="mobile" prio="1" '
                   f'id="0">{mobile}</number>\n</telephony>\n<services />\n<setup />\n<features doorphone="0" />\n'
                   f'<mod_time>1702800000</mod_time>\n<uniqueid>{i}</uniqueid>\n</contact>\n')
    out.append('</phonebook>\n</phonebooks>\n')
    return ''.join(out).encode('utf-8')


def giant_csv():
    return b'Name;Telefon\nAnna;' + b'7' * (50 * MB) + b'\nBert;0301\n'


def giant_vcard():
    return (b'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL:' + b'7' * (50 * MB) +
            b'\r\nEND:VCARD\r\n')


def giant_xml():
    return (b'<phonebooks><phonebook><contact><person><realName>' + b'x' * (50 * MB) +
            b'</realName></person></contact></phonebook></phonebooks>')


def many_tels():
    lines = [b'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Viele\r\n']
    lines += [b'TEL;TYPE=CELL:0171%d\r\n' % i for i in range(1000000)]
    lines.append(b'END:VCARD\r\nBEGIN:VCARD\r\nFN:Danach\r\nTEL:0301\r\nEND:VCARD\r\n')
    return b''.join(lines)


def wide_csv():
    return b'Name;Telefon' + b';Spalte' * 100000 + b'\nAnna;0301' + b';x' * 100000 + b'\n'


CASES = [
    ('vCard 3.0', 'kontakte.vcf', vcard, 1.0, 50),
    ('vCard 3.0, two numbers each', 'kontakte2.vcf', lambda: vcard(2), 1.0, 50),
    ('Google CSV', 'google.csv', google, 1.0, 50),
    ('Google CSV, older layout', 'google_alt.csv', google_legacy, 1.0, 50),
    ('Outlook.com CSV', 'outlook_com.csv', outlook_com, 1.0, 50),
    ('German Outlook CSV', 'outlook_de.csv', outlook_de, 1.0, 50),
    ('Thunderbird CSV', 'thunderbird.csv', thunderbird, 1.0, 50),
    ('FRITZ!Box XML', 'fritzbox.xml', fritzbox, 1.0, 50),
    ('CSV, 50 MB number on one line', 'giant.csv', giant_csv, 2.0, 100),
    ('vCard, 50 MB number on one line', 'giant.vcf', giant_vcard, 2.0, 100),
    ('FRITZ!Box XML, 50 MB name', 'giant.xml', giant_xml, 2.0, 100),
    ('vCard, 1,000,000 TEL lines', 'many.vcf', many_tels, 2.0, 100),
    ('CSV, 100,000 columns', 'wide.csv', wide_csv, 2.0, 100),
]


def measure(path, scratch):
    """Wall seconds, CPU seconds (user and system) and peak RSS in MB of one import into an empty
    folder, as /usr/bin/time reports them: started from this (large) Python process directly, the
    child's peak would count the pages it shares with its parent before exec."""
    folder = tempfile.mkdtemp(dir=scratch)
    report = os.path.join(folder, 'time.txt')
    process = subprocess.run(['/usr/bin/time', '-o', report, '-f', '%e %U %S %M', velkaro,
                              'importieren', path, '--verzeichnis', folder], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    with open(report) as f:
        wall, user, system, kb = f.read().split()[-4:]
    message = process.stderr.decode('utf-8', 'replace').strip().splitlines()
    return (float(wall), float(user) + float(system), int(kb) / 1024, process.returncode,
            message[-1] if message else '')


def main():
    with open('/proc/loadavg') as f:
        print('load before:', f.read().split()[0])
    with tempfile.TemporaryDirectory() as scratch:
        print(f'{"file":34} {"size":>8} {"wall s":>7} {"cpu s":>6} {"peak MB":>8}  bound  exit  '
              f'last line')
        for title, name, make, max_seconds, max_mb in CASES:
            path = os.path.join(scratch, name)
            with open(path, 'wb') as f:
                f.write(make())
            size = os.path.getsize(path) / MB
            results = [measure(path, scratch) for _ in range(runs)]
            wall = statistics.median(r[0] for r in results)
            cpu = statistics.median(r[1] for r in results)
            peak = max(r[2] for r in results)
            within = 'ok' if cpu < max_seconds and peak < max_mb else 'OVER'
            code, line = results[-1][3], results[-1][4]
            print(f'{title:34} {size:7.1f}M {wall:7.2f} {cpu:6.2f} {peak:8.1f}  {within:5} {code:4}  '
                  f'{line[:60]}')
            os.remove(path)
    with open('/proc/loadavg') as f:
        print('load after:', f.read().split()[0])


main()
