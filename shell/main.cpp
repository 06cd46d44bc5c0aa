/*
 * Shows an empty titled window and returns 0 after the event loop.
 */
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Velkaro - Hauptmenü"));
    window.show();
    app.exec();
    return 0;
}
