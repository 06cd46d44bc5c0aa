#include "listwindow/ListForm.h"

#include "backups/widgets/BackupGridHook.h"
#include "compare/widgets/CompareGridHook.h"
#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "controls/Gauge95.h"
#include "controls/TraceMirror.h"
#include "exchange/ExchangeTable.h"
#include "link/ComDrv32.h"
#include "link/ReceiveStream.h"
#include "link/UploadPacer.h"
#include "listwindow/FindBar.h"
#include "shell/Application.h"
#include "settings/BackupSetting.h"
#include "shell/Fonts.h"
#include "settings/PortSetting.h"
#include "settings/ProgramDir.h"
#include "storage/BackupHistory.h"
#include "storage/ListFields.h"
#include "storage/ListTable.h"
#include "storage/TableFolderLock.h"
#include "uploadcheck/widgets/UploadCheckDialog.h"

#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

QPushButton *makeButton(const QString &name, const QString &caption, QRect geometry,
                        QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFont(Fonts::control());
    button->setAutoDefault(false);
    return button;
}

QString messageOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

ListForm::ListForm(const Design &design, QWidget *parent) : ModalWindow(parent), m_design(design)
{
    setWindowTitle(design.caption);
    setFont(Fonts::window());
    setSizeGripEnabled(false);
    setOuterSize(design.outerSize);

    // Created bottom-most first: the Debug button lies beneath the header band and the
    // navigator, so the mouse never reaches it; only its accelerator and the tab order do.
    ButtonDebug = makeButton(QStringLiteral("ButtonDebug"), QStringLiteral("&Debug"),
                             QRect(design.debugPosition, QSize(89, 17)), this);
    ButtonDebug->setFont(Fonts::window());
    ButtonDebug->setAccessibleDescription(
        QStringLiteral("Zeigt oder verbirgt das Protokoll dessen, was der Adapter gesendet hat"));

    PanelKopf = new QFrame(this);
    PanelKopf->setObjectName(design.headerName);
    PanelKopf->setAutoFillBackground(true);
    PanelKopf->setFrameShape(QFrame::NoFrame);

    ButtonGetNamen = makeButton(QStringLiteral("ButtonGetNamen"), QStringLiteral("&Telefon->PC"),
                                QRect(16, 8, 97, 25), this);
    ButtonGetNamen->setToolTip(design.getHint);
    ButtonGetNamen->setAccessibleDescription(design.getHint);
    ButtonSetNamen = makeButton(QStringLiteral("ButtonSetNamen"), QStringLiteral("&PC->Telefon"),
                                QRect(design.setButtonLeft, 8, 97, 25), this);
    ButtonSetNamen->setToolTip(design.setHint);
    ButtonSetNamen->setAccessibleDescription(design.setHint);

    CommPortDriver = new TCommPortDriver(this);
    CommPortDriver->setObjectName(QStringLiteral("CommPortDriver"));

    TableNamen = new ListTable(design.tableName, this);
    TableNamen->setObjectName(QStringLiteral("TableNamen"));

    DataSourceNamen = new DataSource(this);
    DataSourceNamen->setObjectName(QStringLiteral("DataSourceNamen"));
    DataSourceNamen->setTable(TableNamen);

    DBNavigatorNamen =
        new DBNavigator(design.navigatorInHeader ? static_cast<QWidget *>(PanelKopf) : this);
    DBNavigatorNamen->setObjectName(QStringLiteral("DBNavigatorNamen"));
    DBNavigatorNamen->setGeometry(design.navigatorGeometry);
    DBNavigatorNamen->setVisibleButtons(design.navigatorButtons);
    DBNavigatorNamen->setDataSource(DataSourceNamen);

    PanelFuss = new QFrame(this);
    PanelFuss->setObjectName(QStringLiteral("PanelFuss"));
    PanelFuss->setFrameShape(design.footerRaised ? QFrame::Panel : QFrame::NoFrame);
    PanelFuss->setFrameShadow(QFrame::Raised);
    ButtonSchliessen = makeButton(QStringLiteral("ButtonSchliessen"), QStringLiteral("&Schließen"),
                                  QRect(design.closeButtonLeft, 16, 89, 25), PanelFuss);
    ButtonSchliessen->setDefault(true);

    PanelStatus = new QLabel(this);
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    PanelStatus->setFont(Fonts::control());
    PanelStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Its name is its text, read out as it changes ("12 Namen gelesen.").
    PanelStatus->setAccessibleDescription(QStringLiteral("Statuszeile"));

    Gauge95Status = new TGauge95(PanelStatus);
    Gauge95Status->setObjectName(QStringLiteral("Gauge95Status"));
    Gauge95Status->setAlign(TGauge95::Align::Client);
    Gauge95Status->setBevelOuter(TGauge95::Bevel::Lowered);
    Gauge95Status->setMaxValue(UploadPacer::kQueueSize);
    Gauge95Status->setAccessibleName(QStringLiteral("Übertragung"));
    Gauge95Status->setAccessibleDescription(
        QStringLiteral("Wie weit die gesendeten Zeilen schon über die Leitung gegangen sind"));
    Gauge95Status->hide();

    m_stream = std::make_unique<ReceiveStream>(AdapterProtocol::replyPrefix(design.kind),
                                               TableNamen->codec().toScreen);
    // A field's rule names the field it refuses; any other failure to store is the table's own.
    connect(TableNamen, &ListTable::fieldFocusRequested, this, [this] { m_fieldRefused = true; });
    m_stream->setEntryHandler([this](const QString &key, const QString &value) {
        // A refused entry is reported at once and does not count; the lines after it are
        // parsed from their own bytes.
        m_fieldRefused = false;
        try {
            ListFields::storeEntry(*TableNamen, key, value);
            return true;
        } catch (const std::exception &error) {
            // A table that cannot take a row (full disk, file gone) would refuse every row that
            // follows: one box, and the download ends as a failed re-create ends it, keeping
            // the rows stored so far.
            if (!m_fieldRefused)
                m_stream->setDownloadActive(false);
            Application::showError(messageOf(error));
            return false;
        }
    });
    m_stream->setCountHandler([this](qint32 count) {
        PanelStatus->setText(QLatin1Char(' ') + QString::number(count) + m_design.statusSuffix);
    });
    // The progress timer is the window's own; its handler in each window calls progressTick().
    m_progressTimer = new QTimer(this);
    m_progressTimer->setObjectName(design.timerName);
    m_progressTimer->setInterval(UploadPacer::kTickIntervalMs);
    m_pacer = std::make_unique<UploadPacer>(
        CommPortDriver,
        UploadPacer::Display{[this](quint16 room) { Gauge95Status->setMinValue(room); },
                             [this](quint16 room) { Gauge95Status->setCurrValue(room); },
                             [this](bool visible) { Gauge95Status->setVisible(visible); },
                             [](bool busy) {
                                 if (busy)
                                     QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                                 else
                                     restoreDefaultCursor();
                             },
                             [this](bool active) {
                                 if (!active)
                                     m_progressTimer->stop();
                                 else if (!m_progressTimer->isActive())
                                     m_progressTimer->start();
                             }});

    // Stacking: the header band above the Debug button, the navigator and the transfer buttons
    // above the band.
    PanelKopf->raise();
    DBNavigatorNamen->raise();
    ButtonGetNamen->raise();
    ButtonSetNamen->raise();

    setTabOrder(ButtonGetNamen, ButtonSetNamen);
    setTabOrder(ButtonSetNamen, ButtonDebug);
    setTabOrder(ButtonDebug, ButtonSchliessen);
    ButtonGetNamen->setFocus();

    connect(ButtonGetNamen, &QPushButton::clicked, this, &ListForm::ButtonGetNamenClick);
    connect(ButtonSetNamen, &QPushButton::clicked, this, &ListForm::ButtonSetNamenClick);
    connect(ButtonDebug, &QPushButton::clicked, this, &ListForm::ButtonDebugClick);
    connect(ButtonSchliessen, &QPushButton::clicked, this, [this] { done(kResultOk); });
    connect(CommPortDriver, &TCommPortDriver::ReceiveData, this,
            &ListForm::CommPortDriverReceiveData);
}

ListForm::~ListForm() = default;

bool ListForm::DownloadActive() const
{
    return m_stream->downloadActive();
}
qint32 ListForm::EntryCount() const
{
    return m_stream->entryCount();
}
QByteArray ListForm::RxLine() const
{
    return m_stream->rxLine();
}
QString ListForm::statusText() const
{
    return PanelStatus->text();
}
QTimer *ListForm::progressTimer() const
{
    return m_progressTimer;
}

void ListForm::setVisible(bool visible)
{
    // Closing deactivates the window while it is still on screen; a message box or another
    // program taking the focus does not.
    if (!visible && isVisible())
        FormDeactivate();
    ModalWindow::setVisible(visible);
}

void ListForm::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    if (!event->spontaneous()) {
        createViews();
        FormShow();
    }
}

void ListForm::createViews()
{
    // The first item view and the first text view of the program cost more than the rest of its
    // windows together, and nothing reaches them before the window is shown: they are made on
    // the first showing, so that start-up does not wait for them.
    if (MemoRx)
        return;
    DBGridNamen = new DBGrid(this);
    DBGridNamen->setObjectName(QStringLiteral("DBGridNamen"));
    DBGridNamen->setAccessibleName(m_design.gridName);
    DBGridNamen->setAccessibleDescription(
        QStringLiteral("Einfg fügt eine Zeile ein, Strg+Entf löscht sie, Strg+F sucht"));
    DBGridNamen->setFont(Fonts::control());
    DBGridNamen->horizontalHeader()->setFont(Fonts::window());
    DBGridNamen->setDataSource(DataSourceNamen);
    DBGridNamen->show();
    setTabOrder(ButtonSetNamen, DBGridNamen);
    setTabOrder(DBGridNamen, ButtonDebug);

    MemoRx = new QPlainTextEdit(this);
    MemoRx->setObjectName(QStringLiteral("MemoRx"));
    MemoRx->setAccessibleName(QStringLiteral("Protokoll"));
    MemoRx->setAccessibleDescription(QStringLiteral("Was der Telefonadapter gesendet hat"));
    MemoRx->setReadOnly(true);
    MemoRx->setFont(Fonts::control());
    MemoRx->setFocusPolicy(Qt::NoFocus);
    MemoRx->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoRx->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoRx->hide();

    auto *mirror = new TraceMirror(MemoRx, this);
    // The adapter speaks the table's code page: show its umlauts as such, control bytes as
    // their symbols.
    mirror->setDisplay([this](const QByteArray &line) {
        QString text = TraceMirror::displayText(line);
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (uchar(line[i]) < 0x80)
                continue;
            const QString character = TableNamen->tableToScreenText(line.mid(i, 1));
            if (character.size() == 1)
                text[i] = character.front();
        }
        return text;
    });
    mirror->follow(&m_stream->trace());
    m_findBar = new FindBar(DBGridNamen, this);
    connect(m_findBar, &FindBar::openChanged, this, [this] { layoutBands(); });
    layoutBands();
}

void ListForm::FormShow()
{
    CommPortDriver->ClosePort();
    m_stream->setDownloadActive(false);
    m_folderLock.reset();
    m_tablesBusy = false;
    try {
        // The port links and the table live beside the program: without its folder neither is
        // opened, rather than a guessed device or a table in some other folder.
        const QString directory = ProgramDir::path();
        // A run on the command line working on these tables holds their folder: the window then
        // only shows the rows, and neither downloads nor uploads.
        m_folderLock = std::make_unique<TableFolderLock>(directory);
        m_tablesBusy = m_folderLock->lock(TableFolderLock::Mode::Shared, false) ==
                       TableFolderLock::Result::Busy;
        CommPortDriver->setDeviceDirectory(directory);
        const int port = PortSetting::read();
        CommPortDriver->OpenPort(port);
        showPortHeld(port);
        TableNamen->setDirectory(directory);
        if (m_tablesBusy)
            TableNamen->openForReading(
                QStringLiteral("Velkaro arbeitet gerade auf der Befehlszeile damit"));
        else
            TableNamen->openOrCreate();
    } catch (const std::exception &error) {
        // The window is shown all the same; a download can still re-create the table.
        reportLater(messageOf(error));
    }
    if (m_tablesBusy) {
        PanelStatus->setText(QStringLiteral(" Nur zum Lesen: die Befehlszeile arbeitet."));
        reportLater(busyMessage());
    }
}

QString ListForm::busyMessage() const
{
    return QStringLiteral("Velkaro arbeitet gerade auf der Befehlszeile mit den Tabellen in "
                          "\"%1\": bis das Fenster danach neu geöffnet wird, sind die Zeilen nur "
                          "zu lesen")
        .arg(QDir::toNativeSeparators(m_folderLock->directory()));
}

void ListForm::FormDeactivate()
{
    CommPortDriver->ClosePort();
    TableNamen->close();
    m_folderLock.reset();
    m_tablesBusy = false;
    // Whatever an upload left, the main menu gets the normal cursor back.
    restoreDefaultCursor();
}

void ListForm::ButtonGetNamenClick()
{
    if (m_tablesBusy) {
        Application::showError(busyMessage());
        return;
    }
    m_stream->startDownload();
    try {
        // The table as it was goes into the history first; without that copy nothing is sent.
        BackupHistory(TableNamen->filePath()).save(BackupSetting::read());
        TableNamen->recreate();
    } catch (const std::exception &error) {
        // Without a table no reply can be stored: each would only raise another message box.
        m_stream->setDownloadActive(false);
        Application::showError(messageOf(error));
        return;
    }
    for (const QByteArray &line : AdapterProtocol::downloadLines(m_design.kind))
        CommPortDriver->SendText(line);
}

void ListForm::ButtonSetNamenClick()
{
    upload();
}

bool ListForm::upload()
{
    if (m_tablesBusy) {
        Application::showError(busyMessage());
        return false;
    }
    try {
        // An edit still open in the grid is stored first, or refused before anything is sent.
        DataSourceNamen->checkBrowseMode();
        // What the phone would not take as the table has it is shown first; the user decides.
        if (!UploadCheckDialog::confirm(m_design.kind, *TableNamen, this))
            return false;
        // The phone's list is about to be replaced: what it is replaced with is kept.
        BackupHistory(TableNamen->filePath()).save(BackupSetting::read());
    } catch (const std::exception &error) {
        Application::showError(messageOf(error));
        return false;
    }
    PanelStatus->clear();
    m_stream->setDownloadActive(false);
    // Paced by the same pacer as the command line's upload; the gauge shows how it drains.
    m_pacer->upload(m_design.kind, ExchangeTable::recordLines(m_design.kind, *TableNamen));
    return true;
}

bool ListForm::readyForExchange()
{
    if (m_tablesBusy) {
        Application::showError(busyMessage());
        return false;
    }
    // Another exchange's replies must not become rows of the table.
    m_stream->setDownloadActive(false);
    return true;
}

bool ListForm::readyForRestore()
{
    if (!readyForExchange())
        return false;
    try {
        // An edit still open in the grid goes into the table, and so into its backup.
        DataSourceNamen->checkBrowseMode();
    } catch (const std::exception &error) {
        Application::showError(messageOf(error));
        return false;
    }
    return true;
}

BackupGridHook *ListForm::attachBackups(QMenu *menu)
{
    if (m_backups || !DBGridNamen)
        return m_backups;
    m_backups = new BackupGridHook(
        DBGridNamen, {TableNamen, [this] { return readyForRestore(); }, &BackupSetting::read},
        menu);
    return m_backups;
}

CompareGridHook *ListForm::attachCompare(QMenu *menu)
{
    if (m_compare || !DBGridNamen)
        return m_compare;
    m_compare = new CompareGridHook(DBGridNamen,
                                    {m_design.kind, TableNamen, CommPortDriver,
                                     [this] { return readyForExchange(); },
                                     [this] {
                                         return upload();
                                     }},
                                    menu);
    connect(this, &ListForm::uploadDrained, m_compare, &CompareGridHook::uploadDrained);
    return m_compare;
}

void ListForm::ButtonDebugClick()
{
    createViews();
    MemoRx->setVisible(MemoRx->isHidden());
    layoutBands();
}

void ListForm::CommPortDriverReceiveData(const QByteArray &data)
{
    m_stream->receive(data);
}

void ListForm::progressTick()
{
    m_pacer->tick();
    if (!m_progressTimer->isActive())
        emit uploadDrained();
}

void ListForm::resizeEvent(QResizeEvent *event)
{
    ModalWindow::resizeEvent(event);
    layoutBands();
}

void ListForm::layoutBands()
{
    // The header band on top; footer, trace and status line stacked up from the bottom in that
    // order; the grid takes what is left between them.
    const int width = this->width();
    int bottom = height();
    PanelStatus->setGeometry(0, bottom - m_design.statusHeight, width, m_design.statusHeight);
    bottom -= m_design.statusHeight;
    if (MemoRx && !MemoRx->isHidden()) {
        MemoRx->setGeometry(0, bottom - m_design.traceHeight, width, m_design.traceHeight);
        bottom -= m_design.traceHeight;
    }
    PanelFuss->setGeometry(0, bottom - m_design.footerHeight, width, m_design.footerHeight);
    bottom -= m_design.footerHeight;
    // The search field takes its height from the grid, so nothing else moves.
    if (m_findBar && !m_findBar->isHidden()) {
        m_findBar->setGeometry(0, bottom - FindBar::kHeight, width, FindBar::kHeight);
        bottom -= FindBar::kHeight;
    }
    PanelKopf->setGeometry(0, 0, width, m_design.headerHeight);
    if (DBGridNamen)
        DBGridNamen->setGeometry(0, m_design.headerHeight, width,
                                 qMax(0, bottom - m_design.headerHeight));
    Gauge95Status->setGeometry(PanelStatus->contentsRect());
}

void ListForm::showPortHeld(int port)
{
    // Of the ways a port can fail to open, only this one is the user's to resolve: another
    // program has it. The text goes again once the port is free, unless something replaced it.
    if (CommPortDriver->openResult() == TCommPortDriver::OpenResult::Held) {
        m_portHeldText = QStringLiteral("COM%1 ist belegt").arg(TCommPortDriver::comNumber(port));
        PanelStatus->setText(m_portHeldText);
    } else if (!m_portHeldText.isEmpty()) {
        if (PanelStatus->text() == m_portHeldText)
            PanelStatus->clear();
        m_portHeldText.clear();
    }
}

void ListForm::restoreDefaultCursor()
{
    // Every override removed, however many uploads stacked one.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void ListForm::reportLater(const QString &message)
{
    QTimer::singleShot(0, this, [message] { Application::showError(message); });
}
