#include "app/stackcommand.h"
#include "app/zorvatplatform.h"
#include "common/types.h"
#include "platform/cameracapture.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A stack from the command line needs no window and no display: no GUI
    // application, so no platform plugin is loaded.
    if (isStackCommand(argc, argv)) {
        QCoreApplication app(argc, argv);
        return runStackCommand(app.arguments());
    }
    // Qt leaves arguments it does not know, "--simulated-camera" among them.
    QApplication app(argc, argv);
    registerCommonTypes();
    configureCameraFromArguments(app.arguments());
    ZorvatPlatform window;
    window.showMaximized();
    return app.exec();
}
