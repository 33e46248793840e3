#include "app/zorvatplatform.h"
#include "common/types.h"
#include "platform/cameracapture.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Qt leaves arguments it does not know, "--simulated-camera" among them.
    QApplication app(argc, argv);
    registerCommonTypes();
    configureCameraFromArguments(app.arguments());
    ZorvatPlatform window;
    window.showMaximized();
    return app.exec();
}
