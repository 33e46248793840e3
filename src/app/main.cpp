#include "app/zorvatplatform.h"
#include "common/types.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Unknown arguments, "--simulated-camera" among them, are left alone here.
    QApplication app(argc, argv);
    registerCommonTypes();
    ZorvatPlatform window;
    window.showMaximized();
    return app.exec();
}
