/*
 * Writes dBase tables through ListTable and checks them with three readers that share none of its
 * code: the Python modules dbf and dbfread, and shapelib. The setup slot builds one four-row table
 * and stores its path, and the reader tests then open that closed file without changing it, so
 * they do not depend on each other's order. The Python tests run a script through runPython and
 * compare what it prints, while the shapelib test calls the C API in process. The empty-table test
 * builds its own file in a separate directory.
 */
#include "StorageTestUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <shapefil.h>

using namespace storagetest;

// Tables written by us, read back by independent readers.
class TestReaders : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others and skips them if it fails, so no reader test
    // starts without the file.
    void initTestCase();
    void pythonDbfReadsStructureFlagsValuesAndCodePage();
    void dbfreadReadsCodePageAndValues();
    void shapelibReadsTheTable();
    void emptyTableIsValid();

private:
    // Deletes the directory and the table in it when the test object is destroyed, so it has to be
    // a member rather than a local of the setup slot.
    QTemporaryDir m_dir;
    QString m_path;
};

// Four rows with umlauts, leading blanks and a deleted one, appended one by one, then one edited.
void TestReaders::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ListTable table(QStringLiteral("namen"));
    ListFields::setUpNamen(table);
    table.setDirectory(m_dir.path());
    table.openOrCreate();
    table.appendValues({"Müller Ä", "0301234"});
    table.appendValues({"Gelöscht", "999"});
    table.appendValues({"  Schmidt", "089 55"});
    // Twenty digits fill the 20-character fields completely, so this row shows that a value
    // without any padding survives.
    table.appendValues({"12345678901234567890", "12345678901234567890"});
    // Row 1 is "Gelöscht". The readers below still find it as a record marked deleted, so the
    // later rows keep their positions.
    table.setCurrentRow(1);
    table.deleteCurrent();
    table.setCurrentRow(0);
    // Column 1 is the phone number; its last digit changes from 4 to 5, so a reader that sees
    // 0301234 has missed the edit.
    table.setValue(1, "0301235");
    table.post();
    table.close();
    m_path = table.filePath();
}

void TestReaders::pythonDbfReadsStructureFlagsValuesAndCodePage()
{
    bool ok = false;
    // rstrip() removes only the padding on the right, so the two leading blanks of "  Schmidt"
    // stay under test. json.dumps escapes non-ASCII characters by default, which keeps the umlauts
    // independent of the output encoding.
    const QString out = runPython(QStringLiteral(R"(
import dbf, json, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = {
    'version': t.version,
    'codepage': t.codepage.name,
    'fields': [[n, chr(t.field_info(n).field_type), t.field_info(n).length,
                t.field_info(n).decimal] for n in t.field_names],
    'records': [[dbf.is_deleted(r)] + [v.rstrip() for v in r] for r in t],
}
t.close()
print(json.dumps(out))
)"),
                                  {m_path}, &ok);
    QVERIFY(ok);
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    QVERIFY2(o.value("version").toString().contains("dBase III"), qPrintable(out));
    QCOMPARE(o.value("codepage").toString(), QStringLiteral("cp850"));
    const QJsonArray fields = o.value("fields").toArray();
    QCOMPARE(fields.size(), 2);
    // The dbf module reports field names in lower case; dbfread and shapelib below give them in
    // upper case.
    QCOMPARE(fields[0].toArray()[0].toString(), QStringLiteral("name"));
    QCOMPARE(fields[1].toArray()[0].toString(), QStringLiteral("telefon"));
    for (const auto &f : fields) {
        QCOMPARE(f.toArray()[1].toString(), QStringLiteral("C"));
        QCOMPARE(f.toArray()[2].toInt(), 20);
        QCOMPARE(f.toArray()[3].toInt(), 0);
    }
    const QJsonArray records = o.value("records").toArray();
    QCOMPARE(records.size(), 4);
    // The first column is the deletion flag, written as text so that it fits in a string list with
    // the values.
    const QList<QStringList> expected{{"false", "Müller Ä", "0301235"},
                                      {"true", "Gelöscht", "999"},
                                      {"false", "  Schmidt", "089 55"},
                                      {"false", "12345678901234567890", "12345678901234567890"}};
    for (int i = 0; i < 4; ++i) {
        const QJsonArray r = records[i].toArray();
        QCOMPARE(r[0].toBool() ? QStringLiteral("true") : QStringLiteral("false"), expected[i][0]);
        QCOMPARE(r[1].toString(), expected[i][1]);
        QCOMPARE(r[2].toString(), expected[i][2]);
    }
}

void TestReaders::dbfreadReadsCodePageAndValues()
{
    bool ok = false;
    const QString out = runPython(QStringLiteral(R"(
import dbfread, json, sys
t = dbfread.DBF(sys.argv[1], load=True)
print(json.dumps({'encoding': t.encoding, 'fields': t.field_names,
                  'records': [list(r.values()) for r in t.records],
                  'deleted': [list(r.values()) for r in t.deleted]}))
)"),
                                  {m_path}, &ok);
    QVERIFY(ok);
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    QCOMPARE(o.value("encoding").toString(), QStringLiteral("cp850"));
    QCOMPARE(o.value("fields").toArray(), QJsonArray({"NAME", "TELEFON"}));
    const QJsonArray records = o.value("records").toArray();
    // dbfread keeps deleted records in a list of their own: three live ones here plus one deleted
    // make the four rows, and "  Schmidt" moves from index 2 to 1.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0].toArray(), QJsonArray({"Müller Ä", "0301235"}));
    QCOMPARE(records[1].toArray(), QJsonArray({"  Schmidt", "089 55"}));
    QCOMPARE(o.value("deleted").toArray(), QJsonArray({QJsonArray({"Gelöscht", "999"})}));
}

void TestReaders::shapelibReadsTheTable()
{
    DBFHandle dbf = DBFOpen(QFile::encodeName(m_path).constData(), "rb");
    QVERIFY(dbf != nullptr);
    QCOMPARE(DBFGetFieldCount(dbf), 2);
    // The count includes the deleted record, unlike the live list of dbfread.
    QCOMPARE(DBFGetRecordCount(dbf), 4);
    // Language driver id 2 in the table header stands for code page 850, the same one the Python
    // readers report as cp850.
    QCOMPARE(QByteArray(DBFGetCodePage(dbf)), QByteArray("LDID/2"));
    const char *names[] = {"NAME", "TELEFON"};
    for (int i = 0; i < 2; ++i) {
        // A DBF field name takes up to 11 bytes in the header, and shapelib adds a terminating
        // zero.
        char name[12] = {};
        int width = 0;
        int decimals = 0;
        QCOMPARE(DBFGetFieldInfo(dbf, i, name, &width, &decimals), FTString);
        QCOMPARE(QByteArray(name), QByteArray(names[i]));
        QCOMPARE(width, 20);
        QCOMPARE(decimals, 0);
    }
    QCOMPARE(DBFIsRecordDeleted(dbf, 0), 0);
    QCOMPARE(DBFIsRecordDeleted(dbf, 1), 1);
    // shapelib trims blanks on both sides and hands over raw table bytes.
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 0, 0)), QByteArray("M\x81ller \x8e"));
    // Row 2 is checked by its phone number, since its name would come back without the leading
    // blanks.
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 2, 1)), QByteArray("089 55"));
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 3, 0)), QByteArray("12345678901234567890"));
    DBFClose(dbf);
}

void TestReaders::emptyTableIsValid()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("Konfig"));
    setUpKonfig(table);
    table.setDirectory(dir.path());
    table.openOrCreate();
    table.recreate();
    table.close();
    bool ok = false;
    const QString out = runPython(QStringLiteral(R"(
import dbf, dbfread, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
print(len(t), t.field_names, len(dbfread.DBF(sys.argv[1], load=True).records))
t.close()
)"),
                                  {table.filePath()}, &ok);
    QVERIFY(ok);
    // Python's print puts one blank between its arguments: the record count from dbf, the field
    // list, then the record count from dbfread. trimmed() drops the final newline.
    QCOMPARE(out.trimmed(), QStringLiteral("0 ['name', 'telefon'] 0"));
}

QTEST_GUILESS_MAIN(TestReaders)
#include "tst_readers.moc"
