#include "testregistry.h"

#include <QApplication>
#include <QMetaMethod>
#include <QtTest>
#include <memory>
#include <vector>

std::vector<testregistry::Factory> &testregistry::factories()
{
    static std::vector<Factory> list;
    return list;
}

namespace {

bool hasFunction(const QObject &test, const QByteArray &name)
{
    const QMetaObject *m = test.metaObject();
    for (int i = m->methodOffset(); i < m->methodCount(); ++i)
        if (m->method(i).name() == name)
            return true;
    return false;
}

} // namespace

// Arguments that name a test class run that class only; arguments that name a
// test function go to the class that has it, and classes without any of them
// are not run.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static const QList<QByteArray> withValue = {"-o", "-maxwarnings", "-eventdelay", "-keydelay",
                                                "-mousedelay", "-iterations", "-median",
                                                "-minimumvalue", "-minimumtotal"};
    std::vector<QByteArray> options, names;
    options.emplace_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith('-')) {
            options.push_back(a);
            if (withValue.contains(a) && i + 1 < argc)
                options.emplace_back(argv[++i]);
        } else {
            names.push_back(a);
        }
    }
    std::vector<std::unique_ptr<QObject>> tests;
    QList<QByteArray> classes;
    for (const auto &make : testregistry::factories()) {
        tests.emplace_back(make());
        classes << tests.back()->metaObject()->className();
    }
    std::vector<QByteArray> chosenClasses, functions;
    for (const QByteArray &n : names)
        (classes.contains(n) ? chosenClasses : functions).push_back(n);

    int failed = 0, ran = 0;
    for (const auto &test : tests) {
        const QByteArray name = test->metaObject()->className();
        if (!chosenClasses.empty()
            && std::find(chosenClasses.begin(), chosenClasses.end(), name) == chosenClasses.end())
            continue;
        std::vector<QByteArray> args = options;
        for (const QByteArray &f : functions)
            if (hasFunction(*test, f.split(':').first()))
                args.push_back(f);
        if (!functions.empty() && args.size() == options.size())
            continue;
        std::vector<char *> raw;
        for (QByteArray &a : args)
            raw.push_back(a.data());
        failed += QTest::qExec(test.get(), int(raw.size()), raw.data());
        ++ran;
    }
    if (ran == 0 && !names.empty()) {
        qWarning("No test class or function matches the names given.");
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
