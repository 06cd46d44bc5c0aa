/*
 * Builds a modal list of one table's backups and hands back the path of the one the user wants
 * restored; it replaces no file itself. The constructor reads the history once and stores each
 * copy's path and damage mark in its row. From then on the current row decides both whether the
 * restore button is enabled and which path is returned. BackupGridHook::showBackups calls the
 * static choose() and does the restore with the path it gets, taking an empty one as nothing to
 * do.
 */
#include "BackupListDialog.h"

#include "storage/BackupHistory.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels, and kFile must stay last because the resize loop ends
// there.
enum Column { kDate, kRows, kSize, kFile };
// Both roles are kept on the kDate column, so a row's data is found there whichever column has the
// focus.
constexpr int kPathRole = Qt::UserRole;
constexpr int kDamagedRole = Qt::UserRole + 1;

} // namespace

BackupListDialog::BackupListDialog(const QString &tablePath, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BackupListDialog"));
    setWindowTitle(QStringLiteral("Sicherungen"));
    setModal(true);
    resize(520, 320);

    const BackupHistory history(tablePath);
    const QList<BackupHistory::Entry> entries = history.entries();

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("LabelSicherungen"));
    m_label->setWordWrap(true);
    // Alt+I moves to the list; a "&" in a folder's name must not become a second letter.
    auto shown = [](const QString &text) {
        // Works on a copy because replace() changes its string in place: "A&B" becomes "A&&B",
        // which the label draws as "A&B".
        return QString(text).replace(u'&', QStringLiteral("&&"));
    };
    m_label->setText(entries.isEmpty()
                         ? QStringLiteral("Keine S&icherungen in \"%1\".")
                               .arg(shown(QDir::toNativeSeparators(history.folder())))
                         : QStringLiteral("Die S&icherungen von \"%1\", die neueste zuerst. Vor "
                                          "dem Wiederherstellen wird die Tabelle selbst gesichert.")
                               .arg(shown(QFileInfo(tablePath).fileName())));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListSicherungen"));
    m_list->setAccessibleName(QStringLiteral("Sicherungen"));
    m_list->setAccessibleDescription(
        QStringLiteral("Datum, Zeilen und Größe jeder Sicherung, die neueste zuerst; beschädigte "
                       "Sicherungen lassen sich nicht wiederherstellen"));
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Zeilen"),
                             QStringLiteral("Bytes"), QStringLiteral("Datei")});
    m_label->setBuddy(m_list);
    // Walked from the back, so that the last entry, the newest, becomes row 0.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        // Checked once per copy here; currentCopy() later reads the stored result instead of the
        // file.
        const bool damaged = BackupHistory::isDamaged(it->filePath);
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(kDate, it->taken.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        item->setText(kRows, damaged ? QStringLiteral("beschädigt") : QString::number(it->rows));
        item->setText(kSize, QString::number(it->size));
        item->setText(kFile, it->fileName);
        item->setTextAlignment(kRows, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(kDate, kPathRole, it->filePath);
        item->setData(kDate, kDamagedRole, damaged);
    }
    for (int column = kDate; column <= kFile; ++column)
        m_list->resizeColumnToContents(column);

    auto *buttons = new QDialogButtonBox(this);
    m_restore =
        buttons->addButton(QStringLiteral("&Wiederherstellen"), QDialogButtonBox::AcceptRole);
    m_restore->setObjectName(QStringLiteral("ButtonWiederherstellen"));
    m_close = buttons->addButton(QStringLiteral("&Schließen"), QDialogButtonBox::RejectRole);
    m_close->setObjectName(QStringLiteral("ButtonSchliessen"));
    // Enter closes: replacing the table is asked for by name, never by a stray key.
    m_close->setDefault(true);
    // m_chosen is set nowhere else, so closing by the other button or Escape leaves it empty. With
    // no restorable row the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_chosen = currentCopy();
        if (!m_chosen.isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after m_restore exists, since updateButtons() dereferences it.
    connect(m_list, &QTreeWidget::currentItemChanged, this, &BackupListDialog::updateButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);

    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // Needed for an empty history: no current item changes then, so no signal would disable the
    // restore button.
    updateButtons();
    m_list->setFocus();
}

QString BackupListDialog::currentCopy() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    if (!item || item->data(kDate, kDamagedRole).toBool())
        return {};
    return item->data(kDate, kPathRole).toString();
}

void BackupListDialog::updateButtons()
{
    m_restore->setEnabled(!currentCopy().isEmpty());
}

// exec() blocks until the dialog closes, and the path is copied out before the local dialog is
// destroyed.
QString BackupListDialog::choose(const QString &tablePath, QWidget *parent)
{
    BackupListDialog dialog(tablePath, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.chosenCopy() : QString();
}
