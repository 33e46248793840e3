// The yardstick for the program's start-up: a plain Qt Widgets window, shown the
// way the program shows its own. With --raster-widgets it asks Qt for raster-only
// widgets as the program does, which spares it the OpenGL stack.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstring>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--raster-widgets") == 0)
            QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("minimal")));
    window.showMaximized();
    return app.exec();
}
