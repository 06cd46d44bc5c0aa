/*
 * Fits the general list window to the configuration table. design() supplies kind, texts and
 * measures to the ListForm constructor; the constructor here then hooks the name check and the
 * calculated description into the table. The grid's menu entries are added later, in showEvent().
 */
#include "config/F_ziele.h"

#include "compare/widgets/CompareGridHook.h"
#include "storage/Field.h"
#include "storage/ListFields.h"
#include "storage/NameRule.h"
#include "storage/SettingCatalogue.h"

#include <QTimer>

// Static because it is evaluated as an argument of the base constructor, before any member of this
// window exists.
TFormZiele::Design TFormZiele::design()
{
    using B = DBNavigator::Button;
    Design d;
    // For this kind ListComparison::pair() matches by key and leaves out the pass over equal
    // values.
    d.kind = AdapterProtocol::Kind::Configuration;
    d.caption = QStringLiteral("Konfiguration bearbeiten");
    d.outerSize = QSize(399, 470);
    d.gridName = QStringLiteral("Konfiguration");
    d.tableName = ListFields::kKonfigTable;
    d.headerName = QStringLiteral("PanelKopft");
    d.headerHeight = 81;
    d.navigatorInHeader = true;
    d.navigatorGeometry = QRect(64, 40, 232, 25);
    d.navigatorButtons = {B::First, B::Prior, B::Next,   B::Last,
                          B::Edit,  B::Post,  B::Cancel, B::Refresh};
    d.getHint = QStringLiteral("Konfiguration aus dem Telefon auslesen");
    d.setHint = QStringLiteral("Konfiguration insTelefon einlesen");
    d.setButtonLeft = 272;
    d.debugPosition = QPoint(128, 48);
    d.footerHeight = 48;
    d.footerRaised = true;
    d.closeButtonLeft = 280;
    d.traceHeight = 65;
    d.statusHeight = 24;
    d.timerName = QStringLiteral("TimerStatusAunzeige");
    d.statusSuffix = QStringLiteral(" Einträge gelesen.");
    return d;
}

TFormZiele::TFormZiele(QWidget *parent) : ListForm(design(), parent)
{
    setObjectName(QStringLiteral("FormZiele"));

    // The base constructor must already have made the table, which is dereferenced here. Both
    // callbacks capture this window, so they may run only while it exists.
    ListFields::setUpKonfig(
        *TableNamen, [this](ListTable::CalcRow &row) { TableNamenCalcFields(row); },
        [this](const Field &sender, const QString &value) {
            TableNamenNameValidate(sender, value);
        });
    TableNamenAktion = TableNamen->findField(ListFields::kAktion);
    TableNamenName = TableNamen->findField(ListFields::kName);
    TableNamenTelefon = TableNamen->findField(ListFields::kTelefon);

    // The timer belongs to the base class; this window only keeps a pointer to it and ties its
    // timeout to the slot below.
    TimerStatusAunzeige = progressTimer();
    connect(TimerStatusAunzeige, &QTimer::timeout, this, &TFormZiele::TimerStatusAunzeigeTimer);
}

void TFormZiele::TimerStatusAunzeigeTimer()
{
    progressTick();
}

void TFormZiele::showEvent(QShowEvent *event)
{
    // Must run first, or there would be no grid yet to attach to. Without a hook there is no menu
    // to extend, so the backups are then left out as well.
    ListForm::showEvent(event);
    // The grid is made on the first showing; its menu compares with the phone and lists the
    // backups.
    if (CompareGridHook *compare = attachCompare())
        attachBackups(compare->contextMenu());
}

void TFormZiele::TableNamenNameValidate(const Field &sender, const QString &value)
{
    NameRule::validate(sender, value);
}

void TFormZiele::TableNamenCalcFields(ListTable::CalcRow &row)
{
    if (!TableNamen->isOpen())
        return;
    // The description is worked out from the row's key through the catalogue; with the table
    // closed the row is left untouched.
    ListFields::describeKey(row, &SettingCatalogue::describe);
}
