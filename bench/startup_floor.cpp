// The floor for the start-up benchmark: the least Qt Widgets program that shows one window of
// five buttons.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Startup floor"));
    for (int i = 0; i < 5; ++i) {
        auto *button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), &window);
        button->setGeometry(24, 16 + 40 * i, 185, 25);
    }
    window.resize(249, 260);
    window.show();
    return app.exec();
}
