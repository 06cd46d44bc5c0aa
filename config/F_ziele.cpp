#include "config/F_ziele.h"

#include "config/SettingCatalogue.h"
#include "storage/Field.h"
#include "storage/NameRule.h"

#include <QTimer>

TFormZiele::Design TFormZiele::design()
{
    using B = DBNavigator::Button;
    Design d;
    d.kind = AdapterProtocol::Kind::Configuration;
    d.caption = QStringLiteral("Konfiguration bearbeiten");
    d.outerSize = QSize(399, 470);
    d.tableName = QStringLiteral("Konfig");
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

    Field aktion(QStringLiteral("Aktion"), 30, Field::Kind::Calculated);
    aktion.displayLabel = QStringLiteral("Funktion");
    aktion.displayWidth = 30;
    Field name(QStringLiteral("Name"), 20);
    name.displayLabel = QStringLiteral("Funktion");
    name.readOnly = true;
    name.visible = false;
    name.onValidate = [this](const Field &sender, const QString &value) {
        TableNamenNameValidate(sender, value);
    };
    Field telefon(QStringLiteral("Telefon"), 20);
    telefon.displayLabel = QStringLiteral("Wert");
    TableNamen->addField(aktion);
    TableNamen->addField(name);
    TableNamen->addField(telefon);
    TableNamenAktion = TableNamen->findField(QStringLiteral("Aktion"));
    TableNamenName = TableNamen->findField(QStringLiteral("Name"));
    TableNamenTelefon = TableNamen->findField(QStringLiteral("Telefon"));
    TableNamen->setCalcFieldsHandler(
        [this](ListTable::CalcRow &row) { TableNamenCalcFields(row); });

    TimerStatusAunzeige = progressTimer();
    connect(TimerStatusAunzeige, &QTimer::timeout, this, &TFormZiele::TimerStatusAunzeigeTimer);
}

void TFormZiele::TimerStatusAunzeigeTimer()
{
    progressTick();
}

void TFormZiele::storeEntry(const QString &key, const QString &value)
{
    // The key is read-only for the grid only; a download must still be able to write it.
    TableNamenName->readOnly = false;
    try {
        TableNamen->appendValues({QString(), key, value});
    } catch (...) {
        TableNamenName->readOnly = true;
        throw;
    }
    TableNamenName->readOnly = true;
}

void TFormZiele::TableNamenNameValidate(const Field &sender, const QString &value)
{
    NameRule::validate(sender, value);
}

void TFormZiele::TableNamenCalcFields(ListTable::CalcRow &row)
{
    if (!TableNamen->isOpen())
        return;
    row.setValue(QStringLiteral("Aktion"),
                 SettingCatalogue::describe(row.value(QStringLiteral("Name"))));
}
