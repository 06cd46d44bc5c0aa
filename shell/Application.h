#pragma once

#include <QApplication>
#include <QString>

// The application object: gives the program its title and shows every exception that leaves an
// event handler in the error box, after which the event loop goes on.
class Application : public QApplication
{
    Q_OBJECT

public:
    static constexpr char kTitle[] = "Zidaz 30 Oruderiduz";

    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    static QString title();
    // Shows the error box that an escaping exception gets; for code that must report and go on.
    // Without an owner the box belongs to the modal window in use, else to the active window.
    static void showError(const QString &message, QWidget *owner = nullptr);
    // A message ending in a character that sorts after "." gets a full stop; "!" or "." keep
    // theirs.
    static QString withFullStop(const QString &message);

private:
    void installGermanTranslations();
};
