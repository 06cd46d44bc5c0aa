#include "shell/HelpKey.h"

#include "shell/Handbook.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr char kContents[] = "index.html";

} // namespace

HelpKey::HelpKey(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("HelpKey"));
}

void HelpKey::install(QCoreApplication *application)
{
    if (application->findChild<HelpKey *>(QStringLiteral("HelpKey"), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new HelpKey(application));
}

QList<std::pair<QString, QString>> HelpKey::chapters()
{
    // By class name, as this folder lies below the windows it names. A dialog opened from a
    // window and missing here (a message box, say) gets the chapter of that window.
    return {
        {QStringLiteral("TFormHaupt"), QStringLiteral("hauptmenue.html")},
        {QStringLiteral("TFormOptionen"), QStringLiteral("optionen.html")},
        {QStringLiteral("TFormAbout"), QStringLiteral("info.html")},
        {QStringLiteral("TFormNamen"), QStringLiteral("namenliste.html")},
        {QStringLiteral("TFormZiele"), QStringLiteral("konfiguration.html")},
        {QStringLiteral("UploadCheckDialog"), QStringLiteral("uebertragen.html#pruefung")},
        {QStringLiteral("ComparisonDialog"), QStringLiteral("vergleichen.html#fenster")},
        {QStringLiteral("ImportSummaryDialog"),
         QStringLiteral("adressbuecher.html#zusammenfassung")},
        {QStringLiteral("BackupListDialog"), QStringLiteral("sicherungen.html#fenster")},
        // Only the address books are chosen through a file dialog, and only a comparison waits
        // for the phone in a dialog of its own.
        {QStringLiteral("QFileDialog"), QStringLiteral("adressbuecher.html")},
        {QStringLiteral("QProgressDialog"), QStringLiteral("vergleichen.html")},
    };
}

QString HelpKey::chapterFor(const QWidget *widget)
{
    const auto known = chapters();
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QString className = QString::fromLatin1(w->metaObject()->className());
        for (const auto &[name, chapter] : known) {
            if (name == className)
                return chapter;
        }
    }
    return QString::fromLatin1(kContents);
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    // Holding the key down would open one browser window after another.
    if (!key->isAutoRepeat())
        Handbook::open(chapterFor(static_cast<QWidget *>(watched)));
    return true;
}
