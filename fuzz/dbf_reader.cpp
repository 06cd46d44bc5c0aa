// Feeds arbitrary bytes as a table file to the dBase reader: opening, reading every row and
// walking must neither crash nor hang, and must not write a byte to the file.
#include "storage/ListFields.h"
#include "storage/ListTable.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

QString scratchDirectory()
{
    static const QString dir = [] {
        char name[] = "/tmp/dbf_reader.XXXXXX";
        if (!::mkdtemp(name))
            std::abort();
        return QString::fromLocal8Bit(name);
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString dir = scratchDirectory();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = dir + QStringLiteral("/namen.DBF");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(input) != input.size())
            std::abort();
    }

    ListTable table(ListFields::kNamenTable);
    ListFields::setUpNamen(table);
    table.setDirectory(dir);
    try {
        table.openOrCreate();
        const int rows = table.rowCount();
        for (int r = 0; r < rows && r < 4096; ++r) {
            table.value(r, 0);
            table.value(r, 1);
        }
        for (table.first(); !table.eof(); table.next())
            table.value(QStringLiteral("TELEFON"));
        table.last();
        table.prior();
        table.close();
    } catch (const std::runtime_error &) {
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != input)
        std::abort(); // the reader wrote to the file
    return 0;
}
