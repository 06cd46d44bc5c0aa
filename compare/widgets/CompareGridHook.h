#pragma once

#include "compare/ComparisonReport.h"
#include "compare/ListComparison.h"
#include "link/AdapterProtocol.h"

#include <QObject>
#include <functional>

class ListTable;
class QAbstractItemView;
class QAction;
class QMenu;
class PhoneReading;
class TCommPortDriver;

// Adds "Mit Telefon vergleichen" and "Hochladen und prüfen" to a list window's grid menu. Both
// read the phone's list into memory over the window's own port and compare it with the table;
// the table is never written. The read-back of "Hochladen und prüfen" waits until the window's
// upload has left the output queue, so the upload sends exactly what a plain upload sends.
// While the hook waits and reads, a small modal progress dialog keeps the window's own buttons
// from starting another exchange on the same line; "Abbrechen" stops the hook's part.
class CompareGridHook : public QObject
{
    Q_OBJECT
public:
    // What the hook needs of its window.
    struct Link
    {
        AdapterProtocol::Kind kind = AdapterProtocol::Kind::NameList;
        ListTable *table = nullptr;
        TCommPortDriver *port = nullptr;
        // Readies the window for an exchange of the hook's own (ends a running download, so the
        // replies stay out of the table); false when it cannot, the user told why.
        std::function<bool()> prepare;
        // The window's plain upload; false when it did not start, the user told why.
        std::function<bool()> upload;
    };

    // With a menu the hook adds its entries to it (the grid already has one); without, it makes
    // its own and opens it on a right click into the grid.
    CompareGridHook(QAbstractItemView *grid, Link link, QMenu *menu = nullptr);
    ~CompareGridHook() override;

    QMenu *contextMenu() const { return m_menu; }
    bool isBusy() const { return m_stage != Stage::Idle; }

public slots:
    void compareWithPhone();
    void uploadAndCheck();
    // The window's output queue has drained: a read-back waiting for it starts now.
    void uploadDrained();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Stage { Idle, Draining, Reading };

    void startReading();
    void readingFinished();
    void stop();
    void showError(const QString &text) const;

    QAbstractItemView *m_grid = nullptr;
    Link m_link;
    QMenu *m_menu = nullptr;
    bool m_ownMenu = false;
    Stage m_stage = Stage::Idle;
    ComparisonReport::Purpose m_purpose = ComparisonReport::Purpose::Compare;
    QList<ListComparison::Row> m_tableRows; // the table as it was sent or asked about
    PhoneReading *m_reading = nullptr;
};
