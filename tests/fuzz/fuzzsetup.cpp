#include "fuzztarget.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace fuzz {
void setUp()
{
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "*=false");
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        QDir::setCurrent(d->path());
        return d;
    }();
    Q_UNUSED(app);
    Q_UNUSED(dir);
}
}  // namespace fuzz
