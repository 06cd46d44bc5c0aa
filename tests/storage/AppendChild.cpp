// Appends rows "N<i>" / "<i>" to <dir>/namen.DBF without end and reports on stdout the number of
// each row whose append has returned, until it is killed.
#include "storage/ListFields.h"
#include "storage/ListTable.h"

#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    ListTable table(ListFields::kNamenTable);
    ListFields::setUpNamen(table);
    table.setDirectory(QString::fromLocal8Bit(argv[1]));
    table.openOrCreate();
    for (int i = table.rowCount();; ++i) {
        table.appendValues({QStringLiteral("N%1").arg(i), QString::number(i)});
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}
