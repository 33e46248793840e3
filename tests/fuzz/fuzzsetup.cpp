#include "fuzztarget.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace fuzz {
namespace {
QApplication *app = nullptr;
QTemporaryDir *workDir = nullptr;
}  // namespace

void setUp()
{
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*=false");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    // The readers take their files from the working folder, as the targets write them.
    app->setProperty("zorvatConfigFolder", QStringLiteral("."));
    workDir = new QTemporaryDir;
    QDir::setCurrent(workDir->path());
}

void tearDown()
{
    delete workDir;
    workDir = nullptr;
    delete app;
    app = nullptr;
}
}  // namespace fuzz
