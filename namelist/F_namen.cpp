/*
 * Fits the shared list window to the table of names. A static design fixes texts and sizes, the
 * constructor ties the entry rule and the progress timer to this window, and the first showing
 * adds the grid's menu. Entered values are passed to NameRule, timer ticks to the base class. The
 * menu has to wait for the showing because the grid does not exist at construction.
 */
#include "namelist/F_namen.h"

#include "contacts/widgets/ContactGridHook.h"
#include "controls/DBGrid.h"
#include "settings/BackupSetting.h"
#include "settings/CountrySetting.h"
#include "storage/Field.h"
#include "storage/ListFields.h"
#include "storage/ListTable.h"
#include "storage/NameRule.h"

#include <QTimer>

// Static because the constructor calls it for the base class argument, before this object's own
// members exist.
TFormNamen::Design TFormNamen::design()
{
    using B = DBNavigator::Button;
    Design d;
    d.kind = AdapterProtocol::Kind::NameList;
    d.caption = QStringLiteral("Namen bearbeiten");
    d.outerSize = QSize(329, 470);
    d.gridName = QStringLiteral("Namensliste");
    d.tableName = ListFields::kNamenTable;
    d.headerName = QStringLiteral("PanelKopf");
    d.headerHeight = 89;
    d.navigatorInHeader = false;
    d.navigatorGeometry = QRect(32, 48, 240, 25);
    d.navigatorButtons = {B::First,  B::Prior, B::Next, B::Last,   B::Insert,
                          B::Delete, B::Edit,  B::Post, B::Cancel, B::Refresh};
    d.getHint = QStringLiteral("Namensliste aus dem Telefon auslesen");
    d.setHint = QStringLiteral("Namensliste insTelefon einlesen");
    d.setButtonLeft = 200;
    d.debugPosition = QPoint(112, 48);
    d.footerHeight = 49;
    d.footerRaised = false;
    d.closeButtonLeft = 200;
    d.traceHeight = 67;
    d.statusHeight = 25;
    d.timerName = QStringLiteral("TimerStatusAnzeige");
    d.statusSuffix = QStringLiteral(" Namen gelesen.");
    return d;
}

TFormNamen::TFormNamen(QWidget *parent) : ListForm(design(), parent)
{
    setObjectName(QStringLiteral("FormNamen"));

    ListFields::setUpNamen(*TableNamen, [this](const Field &sender, const QString &value) {
        TableNamenNameValidate(sender, value);
    });
    TableNamenName = TableNamen->findField(ListFields::kName);
    TableNamenTelefon = TableNamen->findField(ListFields::kTelefon);

    TimerStatusAnzeige = progressTimer();
    connect(TimerStatusAnzeige, &QTimer::timeout, this, &TFormNamen::TimerStatusAnzeigeTimer);
}

void TFormNamen::TimerStatusAnzeigeTimer()
{
    progressTick();
}

void TFormNamen::TableNamenNameValidate(const Field &sender, const QString &value)
{
    NameRule::validate(sender, value);
}

void TFormNamen::showEvent(QShowEvent *event)
{
    // The base goes first: on the first showing it makes the grid that the hook below needs.
    ListForm::showEvent(event);
    // A window can be shown many times; a set m_contacts means the menu is built, so later
    // showings add nothing twice.
    if (m_contacts || !DBGridNamen)
        return;
    // The home country decides how imported numbers are dialled; read at each import so a
    // changed setting counts without a restart.
    m_contacts =
        new ContactGridHook(DBGridNamen, TableNamen, &CountrySetting::read, &BackupSetting::read);
    // One menu on the grid: comparing with the phone and the backups join import and export.
    attachCompare(m_contacts->contextMenu());
    // Comes after attachCompare, as the backup entries go below what the menu already holds.
    attachBackups(m_contacts->contextMenu());
}
