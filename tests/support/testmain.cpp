#include "testregistry.h"

#include <QApplication>
#include <QtTest>
#include <memory>

std::vector<testregistry::Factory> &testregistry::factories()
{
    static std::vector<Factory> list;
    return list;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int failed = 0;
    for (const auto &make : testregistry::factories()) {
        std::unique_ptr<QObject> test(make());
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
