#include "shell/Application.h"

#include "settings/ProgramDir.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <exception>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // The name only; a display name would be appended to every window caption.
    setApplicationName(title());
    installGermanTranslations();
}

void Application::installGermanTranslations()
{
    // The program speaks German whatever the desktop's language: Qt's own texts (file dialogs,
    // standard buttons, context menus of text fields) follow. Without the translation files they
    // stay English, which is no reason not to start.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto *translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    }
    return false;
}

QString Application::title()
{
    return QString::fromUtf8(kTitle);
}

void Application::showError(const QString &message, QWidget *owner)
{
    // Owned by the window in use, so that it stays above it and hands the focus back.
    if (!owner)
        owner = activeModalWidget() ? activeModalWidget() : activeWindow();
    QMessageBox box(QMessageBox::Critical, title(), withFullStop(ProgramDir::forDisplay(message)),
                    QMessageBox::Ok, owner);
    box.exec();
}

QString Application::withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
