#pragma once

#include "sync/SyncMerge.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

class QButtonGroup;
class QPushButton;

// The plan of a sync before anything changes: what changes on the phone and in the table, with
// counts, and each conflict with both versions and a choice. "Abgleichen" is offered once every
// conflict is decided; "Abbrechen" (and Escape) leaves everything as it is.
class SyncDialog : public QDialog
{
    Q_OBJECT
public:
    SyncDialog(const SyncMerge::Plan &plan, const QDateTime &taken, QWidget *parent = nullptr);

    static QString title() { return QStringLiteral("Mit Telefon abgleichen"); }
    // One choice per conflict; Undecided while one is open.
    QList<SyncMerge::Choice> choices() const;

private:
    void updateButton();

    QList<QButtonGroup *> m_groups;
    QPushButton *m_accept = nullptr;
};
