#include "app/stackcommand.h"
#include "app/zorvatplatform.h"
#include "common/types.h"
#include "platform/cameracapture.h"
#include "platform/filenames.h"

#include <QApplication>

#include <cstdio>
#if defined(__SANITIZE_THREAD__)
#include <opencv2/core/utility.hpp>
#endif

int main(int argc, char *argv[])
{
#if defined(__SANITIZE_THREAD__)
    // As in the test programs: OpenCV's pool hands work over inside libtbb, where
    // the race checker sees nothing; serially every hand-over is one it can judge.
    cv::setNumThreads(0);
#endif
    if (isHelpCommand(argc, argv)) {
        std::fputs(commandLineHelp(), stdout);
        return 0;
    }
    if (isVersionCommand(argc, argv)) {
        std::fputs(versionText(), stdout);
        return 0;
    }
    // A stack from the command line needs no window and no display: no GUI
    // application, so no platform plugin is loaded.
    if (isStackCommand(argc, argv)) {
        QCoreApplication app(argc, argv);
        useByteExactFileNames();
        return runStackCommand(app.arguments());
    }
    // The widgets paint in software and none of them is an OpenGL one: without
    // this Qt loads the OpenGL stack (Mesa, LLVM) for the window all the same.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    // Qt leaves arguments it does not know, "--simulated-camera" among them.
    QApplication app(argc, argv);
    // The configuration folder is named after it: ~/.config/zorvat/ on Linux.
    QApplication::setApplicationName(QStringLiteral("zorvat"));
    useByteExactFileNames();
    registerCommonTypes();
    configureCameraFromArguments(app.arguments());
    ZorvatPlatform window;
    window.showMaximized();
    return app.exec();
}
