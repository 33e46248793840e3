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
    // ZORVAT_TEST_CLASS=TestFocusSeries runs that class only (function names
    // given on the command line are then looked up in it alone).
    const QByteArray only = qgetenv("ZORVAT_TEST_CLASS");
    int failed = 0;
    for (const auto &make : testregistry::factories()) {
        std::unique_ptr<QObject> test(make());
        if (!only.isEmpty() && only != test->metaObject()->className())
            continue;
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
