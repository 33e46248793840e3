// The yardstick for the program's start-up: a plain Qt Widgets window, shown the
// way the program shows its own.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("minimal")));
    window.showMaximized();
    return app.exec();
}
