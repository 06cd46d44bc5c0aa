#pragma once

#include "backups/widgets/BackupListDialog.h"
#include "compare/widgets/ComparisonDialog.h"
#include "config/F_ziele.h"
#include "contacts/ImportPlan.h"
#include "contacts/widgets/ImportSummaryDialog.h"
#include "namelist/F_namen.h"
#include "shell/F_haupt.h"
#include "shell/F_info.h"
#include "shell/F_option.h"
#include "uploadcheck/widgets/UploadCheckDialog.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

// Every window and dialog of the program by a short name, made as the program makes it, with a
// small content where a dialog needs one. The list windows are only made here: a test that
// shows one gives it a program folder and a port of its own first.
namespace programwindows {

inline QStringList dialogs()
{
    return {"upload check", "import summary", "comparison", "backups"};
}

inline QStringList all()
{
    return QStringList{"main menu", "options", "about", "name list", "configuration"} + dialogs();
}

inline ImportPlan importPlan()
{
    ImportPlan plan;
    plan.fileName = QStringLiteral("adressen.vcf");
    const QStringList names = {"Anna Schulz", "Maximiliane Musterma", "Leer"};
    for (int i = 0; i < names.size(); ++i) {
        ImportPlan::Entry e;
        e.source.name = e.name = names.at(i);
        e.source.line = i + 1;
        e.number = QStringLiteral("030123%1").arg(i);
        e.nameCut = i == 1;
        if (i == 2) {
            e.number.clear();
            e.skipReason = QStringLiteral("keine Rufnummer");
        }
        plan.entries.append(e);
    }
    return plan;
}

inline std::unique_ptr<QWidget> make(const QString &name)
{
    if (name == QLatin1String("main menu"))
        return std::make_unique<TFormHaupt>();
    if (name == QLatin1String("options"))
        return std::make_unique<TFormOptionen>();
    if (name == QLatin1String("about"))
        return std::make_unique<TFormAbout>();
    if (name == QLatin1String("name list"))
        return std::make_unique<TFormNamen>();
    if (name == QLatin1String("configuration"))
        return std::make_unique<TFormZiele>();
    if (name == QLatin1String("upload check")) {
        const QList<UploadCheck::Finding> findings = {
            {UploadCheck::Problem::TooLong, 0,
             QStringLiteral("Zeile 1 \"Anna\": die Nummer ist länger als 20 Zeichen")},
            {UploadCheck::Problem::TooLong, 3,
             QStringLiteral("Zeile 4 \"Bruno\": die Nummer ist länger als 20 Zeichen")}};
        return std::make_unique<UploadCheckDialog>(findings, 5);
    }
    if (name == QLatin1String("import summary"))
        return std::make_unique<ImportSummaryDialog>(importPlan());
    if (name == QLatin1String("comparison")) {
        ListComparison::Result result;
        result.tableRows = 2;
        result.onlyPhone = {{QStringLiteral("Anna"), QStringLiteral("0301")}};
        result.differing = {{1,
                             {QStringLiteral("Bruno"), QStringLiteral("0302")},
                             {QStringLiteral("Bruno"), QStringLiteral("0399")}}};
        return std::make_unique<ComparisonDialog>(result, ComparisonReport::Purpose::Compare);
    }
    if (name == QLatin1String("backups")) // a table without copies yet: the list stays empty
        return std::make_unique<BackupListDialog>(QStringLiteral("/nonexistent/namen.DBF"));
    return nullptr;
}

} // namespace programwindows
