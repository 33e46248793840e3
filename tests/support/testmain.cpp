#include "testregistry.h"

#include <QApplication>
#include <QFile>
#include <QMetaMethod>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>
#if defined(ZORVAT_TSAN)
#include <opencv2/core/utility.hpp>
#endif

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

// A report file asked for with -o: each class writes its own part, and the parts
// are joined into one document once every class has run.
struct Report {
    int option;  // index of the -o value in the options
    QString path;
    QByteArray format;  // txt, csv, xml, lightxml, junitxml, teamcity, tap
    QList<QString> parts;
};

QByteArray formatFlag(const std::vector<QByteArray> &options)
{
    static const QList<QByteArray> flags = {"-txt", "-csv", "-xml", "-lightxml", "-junitxml", "-teamcity", "-tap"};
    for (const QByteArray &o : options)
        if (flags.contains(o))
            return o.mid(1);
    return "txt";
}

QByteArray joined(const Report &report)
{
    QByteArray body;
    for (const QString &part : report.parts) {
        QFile f(part);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray text = f.readAll();
        if (report.format == "xml" || report.format == "junitxml") {
            // One root over the classes; each part brings a declaration of its own.
            const int end = text.indexOf("?>");
            if (text.startsWith("<?xml") && end >= 0)
                text = text.mid(end + 2).trimmed() + '\n';
        }
        body += text;
    }
    if (report.format == "xml")
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TestRun>\n" + body + "</TestRun>\n";
    if (report.format == "junitxml")
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n" + body + "</testsuites>\n";
    return body;
}

bool writeReport(const Report &report)
{
    QSaveFile out(report.path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = joined(report);
    if (out.write(text) != text.size() || !out.flush())
        return false;
    return out.commit();
}

}  // namespace

// Arguments that name a test class run that class; arguments that name a test
// function go to the class that has it; classes neither named nor having a named
// function are not run. Reports written to files hold every class that ran.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The tests keep the program's configuration files in their working folders.
    app.setProperty("zorvatConfigFolder", QStringLiteral("."));
#if defined(ZORVAT_TSAN)
    // OpenCV's pool hands work over inside libtbb, where the race checker sees
    // nothing; run serially, every hand-over is then one the checker can judge.
    cv::setNumThreads(0);
    // The program the tests start (`zorvat --stack`) gets the same suppressions.
    if (qEnvironmentVariableIsEmpty("TSAN_OPTIONS"))
        qputenv("TSAN_OPTIONS", "suppressions=" ZORVAT_TSAN_SUPP_FILE);
#endif
    static const QList<QByteArray> withValue = {"-o",        "-maxwarnings",  "-eventdelay",
                                                "-keydelay", "-mousedelay",   "-iterations",
                                                "-median",   "-minimumvalue", "-minimumtotal"};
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
    // Reports to files are gathered per class and joined at the end; otherwise
    // each class would overwrite the file and only the last one would remain.
    QTemporaryDir partsDir;
    std::vector<Report> reports;
    for (int i = 0; i + 1 < int(options.size()); ++i) {
        if (options[i] != "-o")
            continue;
        const QByteArray value = options[i + 1];
        const int comma = value.lastIndexOf(',');
        const QByteArray file = comma >= 0 ? value.left(comma) : value;
        if (file == "-")
            continue;
        reports.push_back({i + 1, QString::fromLocal8Bit(file), comma >= 0 ? value.mid(comma + 1) : QByteArray(), {}});
        if (reports.back().format.isEmpty())
            reports.back().format = formatFlag(options);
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
        const bool named = std::find(chosenClasses.begin(), chosenClasses.end(), name) != chosenClasses.end();
        std::vector<QByteArray> args = options;
        for (const QByteArray &f : functions)
            if (hasFunction(*test, f.split(':').first()))
                args.push_back(f);
        // A class runs when it is named (all of it, unless functions of it are
        // named too) or when it has a named function (those only).
        const bool hasNamedFunction = args.size() > options.size();
        if (!names.empty() && !named && !hasNamedFunction)
            continue;
        for (Report &r : reports) {
            const QString part = partsDir.filePath(QString("%1-%2").arg(r.option).arg(ran));
            r.parts << part;
            const int comma = args[r.option].lastIndexOf(',');
            args[r.option] = QFile::encodeName(part) + (comma >= 0 ? args[r.option].mid(comma) : QByteArray());
        }
        std::vector<char *> raw;
        for (QByteArray &a : args)
            raw.push_back(a.data());
        failed += QTest::qExec(test.get(), int(raw.size()), raw.data());
        ++ran;
    }
    for (const Report &r : reports) {
        if (!writeReport(r)) {
            qWarning("Could not write the report %s.", qPrintable(r.path));
            ++failed;
        }
    }
    if (ran == 0 && !names.empty()) {
        qWarning("No test class or function matches the names given.");
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
