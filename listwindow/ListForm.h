#pragma once

#include "controls/DBNavigator.h"
#include "link/AdapterProtocol.h"
#include "shell/ModalWindow.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class BackupGridHook;
class CompareGridHook;
class DBGrid;
class DataSource;
class FindBar;
class ListTable;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class ReceiveStream;
class TableFolderLock;
class TCommPortDriver;
class TGauge95;
class UploadPacer;

// The design both list windows share: a table in a grid with its navigator, a serial port to the
// phone adapter, buttons to download and upload, a hidden trace of what the adapter sent, and a
// status line with the upload gauge. The name list and the configuration window give only what
// sets them apart (Design) and the fields of their table.
class ListForm : public ModalWindow
{
    Q_OBJECT
public:
    struct Design
    {
        AdapterProtocol::Kind kind = AdapterProtocol::Kind::NameList;
        QString caption;
        QSize outerSize;
        QString tableName;
        QString gridName; // what a screen reader calls the grid
        QString headerName;
        int headerHeight = 0;
        bool navigatorInHeader = false;
        QRect navigatorGeometry;
        QList<DBNavigator::Button> navigatorButtons;
        QString getHint;
        QString setHint;
        int setButtonLeft = 0;
        QPoint debugPosition;
        int footerHeight = 0;
        bool footerRaised = false;
        int closeButtonLeft = 0;
        int traceHeight = 0;
        int statusHeight = 0;
        QString timerName;
        QString statusSuffix;
    };

    ~ListForm() override;

    void setVisible(bool visible) override;

    // Link state, for whoever looks on (tests, the trace).
    bool DownloadActive() const;
    qint32 EntryCount() const;
    QByteArray RxLine() const;
    QString statusText() const;
    ListTable *table() const { return TableNamen; }

public slots:
    void FormShow();
    void FormDeactivate();
    void ButtonGetNamenClick();
    void ButtonSetNamenClick();
    void ButtonDebugClick();
    void CommPortDriverReceiveData(const QByteArray &data);

signals:
    // A progress tick found the upload's output queue empty.
    void uploadDrained();

protected:
    ListForm(const Design &design, QWidget *parent);

    // The upload gauge's tick; each window's progress timer handler calls it.
    void progressTick();
    QTimer *progressTimer() const;

    // Comparing with the phone on the grid's menu: into `menu` when the grid has one already.
    // Once the grid is made; a second call returns the same hook.
    CompareGridHook *attachCompare(QMenu *menu = nullptr);
    // The history of backups on the grid's menu, below what is in it. Once the grid is made; a
    // second call returns the same hook.
    BackupGridHook *attachBackups(QMenu *menu);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Components, in the order the windows declare them.
    QPushButton *ButtonGetNamen = nullptr;
    TCommPortDriver *CommPortDriver = nullptr;
    QPlainTextEdit *MemoRx = nullptr; // made on the first showing
    ListTable *TableNamen = nullptr;
    DataSource *DataSourceNamen = nullptr;
    DBGrid *DBGridNamen = nullptr; // made on the first showing
    DBNavigator *DBNavigatorNamen = nullptr;
    QPushButton *ButtonSetNamen = nullptr;
    QPushButton *ButtonDebug = nullptr;
    QFrame *PanelKopf = nullptr;
    QFrame *PanelFuss = nullptr;
    QPushButton *ButtonSchliessen = nullptr;
    QLabel *PanelStatus = nullptr;
    TGauge95 *Gauge95Status = nullptr;

private:
    void createViews();
    void layoutBands();
    void reportLater(const QString &message);
    QString busyMessage() const;
    void showPortHeld(int port);
    bool upload(); // false when it did not start
    bool readyForExchange();
    bool readyForRestore();
    static void restoreDefaultCursor();

    Design m_design;
    FindBar *m_findBar = nullptr; // below the grid while open; made with the grid
    std::unique_ptr<ReceiveStream> m_stream;
    QTimer *m_progressTimer = nullptr;
    QString m_portHeldText;      // the status text while the port is held elsewhere
    bool m_fieldRefused = false; // the last entry was refused by a field's rule
    std::unique_ptr<UploadPacer> m_pacer;
    // Shared while the window shows its table; a run on the command line holds it exclusively.
    std::unique_ptr<TableFolderLock> m_folderLock;
    bool m_tablesBusy = false;
    CompareGridHook *m_compare = nullptr;
    BackupGridHook *m_backups = nullptr;
};
