#pragma once

#include "compare/ListComparison.h"
#include "link/AdapterProtocol.h"

#include <QObject>
#include <functional>

class ListTable;
class QAbstractItemView;
class QMenu;
class PhoneReading;
class TCommPortDriver;

// Adds "Mit Telefon abgleichen..." to a list window's grid menu: reads the phone's list into
// memory over the window's own port, merges it with the table against the list of the last
// exchange and shows the plan. "Abgleichen" backs the table up, writes the merged list into it
// and hands over to the window's checked upload, which sends it, reads it back and reports
// "N von N Einträgen bestätigt"; "Abbrechen" changes nothing anywhere.
class SyncGridHook : public QObject
{
    Q_OBJECT
public:
    struct Link
    {
        AdapterProtocol::Kind kind = AdapterProtocol::Kind::NameList;
        ListTable *table = nullptr;
        TCommPortDriver *port = nullptr;
        // Readies the window for an exchange of the hook's own; false when it cannot.
        std::function<bool()> prepare;
        // The window's upload with read-back ("Hochladen und prüfen").
        std::function<void()> uploadAndCheck;
        // How many copies of the table the history keeps.
        std::function<int()> keep;
    };

    SyncGridHook(QAbstractItemView *grid, Link link, QMenu *menu);
    ~SyncGridHook() override;

    bool isBusy() const;

public slots:
    void syncWithPhone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readingFinished();
    // Writes the merged rows into the table, after a copy of it into the history.
    bool storeMerged(const QList<ListComparison::Row> &merged);
    void stop();
    void showError(const QString &text) const;

    QAbstractItemView *m_grid = nullptr;
    Link m_link;
    QList<ListComparison::Row> m_tableRows;
    PhoneReading *m_reading = nullptr;
};
