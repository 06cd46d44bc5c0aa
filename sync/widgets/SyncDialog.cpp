/*
 * Builds the whole dialog in its constructor from a finished plan: its origin, one list of steps
 * per side, and a box of radio buttons per conflict. The button groups in m_groups are the only
 * record of the user's decisions; choices() reads them afresh and updateButton() enables the
 * accept button from the result. The plan is only read here, and the caller applies the choices
 * after the dialog is accepted.
 */
#include "SyncDialog.h"

#include "sync/SyncReport.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QListWidget *stepList(const QList<SyncMerge::Step> &steps, const QString &name, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    for (const SyncMerge::Step &step : steps)
        list->addItem(SyncReport::stepText(step));
    // Room for six rows, the frame above and below and 4 pixels more; rows of 20 with a frame of 1
    // give 120 + 2 + 4 = 126. The height is taken from the first row, so the items must be added
    // before this; longer lists scroll.
    list->setMaximumHeight(list->sizeHintForRow(0) * 6 + 2 * list->frameWidth() + 4);
    return list;
}

} // namespace

SyncDialog::SyncDialog(const SyncMerge::Plan &plan, const QDateTime &taken, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SyncDialog"));
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);

    auto *origin = new QLabel(SyncReport::originText(plan, taken), this);
    origin->setObjectName(QStringLiteral("LabelStand"));
    origin->setWordWrap(true);
    layout->addWidget(origin);

    // The steps are references into the plan, which outlives this array. The "&" in a caption
    // marks its accelerator letter, which moves the focus to the list through the label's buddy.
    const struct
    {
        QString caption;
        QString name;
        const QList<SyncMerge::Step> &steps;
    } sides[] = {
        {QStringLiteral("Im &Telefon: "), QStringLiteral("ListTelefon"), plan.onPhone},
        {QStringLiteral("In der Ta&belle: "), QStringLiteral("ListTabelle"), plan.inTable}};
    for (const auto &side : sides) {
        auto *label = new QLabel(side.caption + SyncReport::countsText(side.steps), this);
        QListWidget *list = stepList(side.steps, side.name, this);
        label->setBuddy(list);
        // A screen reader gets the caption without the accelerator mark: "Im &Telefon: " becomes
        // "Im Telefon: ".
        list->setAccessibleName(QString(side.caption).remove(QLatin1Char('&')) +
                                SyncReport::countsText(side.steps));
        layout->addWidget(label);
        layout->addWidget(list);
    }

    auto *conflictLabel =
        new QLabel(QStringLiteral("Konflikte: %1").arg(plan.conflicts.size()), this);
    conflictLabel->setObjectName(QStringLiteral("LabelKonflikte"));
    layout->addWidget(conflictLabel);
    // Without conflicts m_groups stays empty, and the plan can be accepted at once.
    if (!plan.conflicts.isEmpty()) {
        auto *area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("ScrollKonflikte"));
        area->setWidgetResizable(true);
        auto *inner = new QWidget(area);
        auto *innerLayout = new QVBoxLayout(inner);
        // Both entries can stay in the name list; the configuration holds a key once.
        const bool names = plan.kind == AdapterProtocol::Kind::NameList;
        // Groups are appended in the order of plan.conflicts, so entry i of choices() belongs to
        // conflict i; only the headings and object names count from 1.
        for (qsizetype i = 0; i < plan.conflicts.size(); ++i) {
            const SyncMerge::Conflict &conflict = plan.conflicts[i];
            const QString heading = QStringLiteral("Konflikt %1: %2")
                                        .arg(i + 1)
                                        .arg(SyncReport::conflictTitle(conflict));
            auto *box = new QGroupBox(heading, inner);
            box->setObjectName(QStringLiteral("Konflikt%1").arg(i + 1));
            box->setAccessibleName(heading);
            auto *boxLayout = new QVBoxLayout(box);
            // One group per conflict keeps the boxes independent of each other. No button is
            // checked at first, so each conflict needs a deliberate choice.
            auto *group = new QButtonGroup(box);
            const QString phone = SyncReport::versionText(conflict.phone);
            const QString table = SyncReport::versionText(conflict.table);
            auto *phoneButton = new QRadioButton(QStringLiteral("Telefon: ") + phone, box);
            phoneButton->setObjectName(QStringLiteral("Telefon"));
            auto *tableButton = new QRadioButton(QStringLiteral("Tabelle: ") + table, box);
            tableButton->setObjectName(QStringLiteral("Tabelle"));
            // The button ids are the Choice values themselves, which choices() casts back. They
            // must not be negative, since checkedId() gives -1 when nothing is checked.
            group->addButton(phoneButton, int(SyncMerge::Choice::Phone));
            group->addButton(tableButton, int(SyncMerge::Choice::Table));
            boxLayout->addWidget(phoneButton);
            boxLayout->addWidget(tableButton);
            // If one side deleted the entry, there is only one version left to keep, so "beide
            // behalten" needs an entry on both sides.
            if (names && conflict.phone && conflict.table) {
                auto *both = new QRadioButton(QStringLiteral("beide behalten"), box);
                both->setObjectName(QStringLiteral("Beide"));
                group->addButton(both, int(SyncMerge::Choice::Both));
                boxLayout->addWidget(both);
            }
            connect(group, &QButtonGroup::idClicked, this, &SyncDialog::updateButton);
            m_groups.append(group);
            innerLayout->addWidget(box);
        }
        // Takes up the spare height, so that a few boxes stay together at the top of the area.
        innerLayout->addStretch();
        area->setWidget(inner);
        layout->addWidget(area, 1);
    }

    auto *buttons = new QDialogButtonBox(this);
    m_accept = buttons->addButton(QStringLiteral("&Abgleichen"), QDialogButtonBox::AcceptRole);
    m_accept->setObjectName(QStringLiteral("ButtonAbgleichen"));
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Abbre&chen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonAbbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Sets the button's first state, as idClicked comes only with a click. It has to follow the
    // creation of m_accept, which updateButton() uses.
    updateButton();
    resize(560, plan.conflicts.isEmpty() ? 420 : 560);
}

// The result has as many entries as the plan has conflicts, in the same order, which is what lets
// the caller hand it to the plan's merged().
QList<SyncMerge::Choice> SyncDialog::choices() const
{
    QList<SyncMerge::Choice> choices;
    for (const QButtonGroup *group : m_groups)
        choices.append(group->checkedId() < 0 ? SyncMerge::Choice::Undecided
                                              : SyncMerge::Choice(group->checkedId()));
    return choices;
}

void SyncDialog::updateButton()
{
    const QList<SyncMerge::Choice> chosen = choices();
    // An empty list contains no Undecided, so a plan without conflicts leaves the button enabled.
    m_accept->setEnabled(!chosen.contains(SyncMerge::Choice::Undecided));
}
