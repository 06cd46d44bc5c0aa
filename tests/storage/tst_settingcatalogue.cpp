/*
 * Checks how setting keys are turned into descriptions, and that the catalogue's entries keep to
 * fixed sizes. describe() runs once for each row of describe_data() and compares the exact text,
 * while everyEntryFitsTheField() walks the whole catalogue.
 */
#include "storage/SettingCatalogue.h"

#include <QTest>

class TestSettingCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void describe_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("description");
        QTest::newRow("first entry") << "MSNNBA" << QStringLiteral("Rufnummer für MSN 1");
        // 29 characters, exactly the limit that everyEntryFitsTheField() allows.
        QTest::newRow("longest description")
            << "VOLUME" << QStringLiteral("Ruflautstärke für MSN 5 (0-6)");
        QTest::newRow("speed-dial key without underscore") << "ZIEL10"
                                                           << "Zielwahltaste 10";
        // The lookup is exact: a key in the wrong case, cut short or with a trailing blank comes
        // back unchanged.
        QTest::newRow("lower case matches nothing") << "msnnba"
                                                    << "msnnba";
        QTest::newRow("unknown key shown as itself") << "ZIEL1"
                                                     << "ZIEL1";
        QTest::newRow("key with trailing blank") << "SPRACH "
                                                 << "SPRACH ";
        QTest::newRow("empty key") << ""
                                   << "";
    }
    void describe()
    {
        QFETCH(QString, key);
        QFETCH(QString, description);
        QCOMPARE(SettingCatalogue::describe(key), description);
    }

    void everyEntryFitsTheField()
    {
        QCOMPARE(SettingCatalogue::entries().size(), std::size_t(36));
        for (const auto &entry : SettingCatalogue::entries()) {
            QCOMPARE(qstrlen(entry.key), 6u);
            // Measured after decoding, so an umlaut counts once although UTF-8 stores it in two
            // bytes.
            QVERIFY2(QString::fromUtf8(entry.description).size() <= 29, entry.description);
        }
    }
};

QTEST_GUILESS_MAIN(TestSettingCatalogue)
#include "tst_settingcatalogue.moc"
