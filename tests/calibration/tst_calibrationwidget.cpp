#include "calibration/calibrationstore.h"
#include "calibration/calibrationwidget.h"
#include "calibrationfixture.h"
#include "testregistry.h"
#include "workdir.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <limits>

namespace {
struct Form {
    explicit Form(CalibrationWidget &w)
        : name(w.findChild<QLineEdit *>("lineEdit")),
          length(w.findChild<QLineEdit *>("lineEdit_2")),
          unit(w.findChild<QComboBox *>("comboBox")),
          pixels(w.findChild<QLabel *>("label_6")),
          preview(w.findChild<QLabel *>("label_7")),
          error(w.findChild<QLabel *>("label_8")),
          ok(w.findChild<QPushButton *>("pushButton"))
    {
    }
    bool complete() const { return name && length && unit && pixels && preview && error && ok; }
    void fill(const QString &n, const QString &l, const QString &u)
    {
        name->setText(n);
        length->setText(l);
        unit->setCurrentText(u);
    }
    QLineEdit *name;
    QLineEdit *length;
    QComboBox *unit;
    QLabel *pixels;
    QLabel *preview;
    QLabel *error;
    QPushButton *ok;
};
}  // namespace

class TestCalibrationWidget : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void opensWithPixelLengthAndHiddenError()
    {
        CalibrationWidget w(200, {});
        Form f(w);
        QVERIFY(f.complete());
        QCOMPARE(w.windowTitle(), QStringLiteral("标定"));
        QCOMPARE(w.size(), QSize(324, 187));
        QCOMPARE(f.pixels->text(), QStringLiteral("200 pixel"));
        QVERIFY(f.error->isHidden());
        // No length yet, no scale: not "0 mm/pixel".
        QCOMPARE(f.preview->text(), QString());
        QCOMPARE(f.unit->count(), 3);
        QCOMPARE(f.unit->currentText(), QStringLiteral("mm"));
        QCOMPARE(f.unit->itemText(1), QStringLiteral("um"));
        QCOMPARE(f.unit->itemText(2), QStringLiteral("mil"));
    }

    void previewAndScale_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<double>("real");
        QTest::newRow("mm") << "1" << "mm" << "0.005 mm/pixel" << 5.0;
        QTest::newRow("mil") << "2" << "mil" << "0.01 mil/pixel" << 0.254;
        QTest::newRow("um") << "500" << "um" << "2.5 um/pixel" << 2.5;
        QTest::newRow("third") << "1" << "um" << "0.005 um/pixel" << 0.005;
    }
    void previewAndScale()
    {
        QFETCH(QString, length);
        QFETCH(QString, unit);
        QFETCH(QString, preview);
        QFETCH(double, real);
        CalibrationWidget w(200, {});
        Form f(w);
        f.fill("A", length, unit);
        QCOMPARE(f.preview->text(), preview);
        const CalibrationRecord r = w.calibration();
        QCOMPARE(r.name, QStringLiteral("A"));
        QCOMPARE(r.length, length.toDouble());
        QCOMPARE(r.unit, unit);
        QCOMPARE(r.real, real);
    }

    void previewFollowsUnitChange()
    {
        CalibrationWidget w(400, {});
        Form f(w);
        f.fill("A", "2", "mm");
        QCOMPARE(f.preview->text(), QStringLiteral("0.005 mm/pixel"));
        f.unit->setCurrentText("mil");
        QCOMPARE(f.preview->text(), QStringLiteral("0.005 mil/pixel"));
    }

    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty name") << "" << "1" << "mm" << "标定参数不能为空";
        QTest::newRow("empty length") << "A" << "" << "mm" << "标定参数不能为空";
        QTest::newRow("zero length") << "A" << "0" << "mm" << "标定参数不能为空";
        QTest::newRow("duplicate") << "A" << "1" << "mm" << "该标定已存在";
        // Text the field does not accept as complete (it got there without typing).
        QTest::newRow("over the limit") << "A" << "999999" << "mm" << "长度应在1到100000之间";
        QTest::newRow("the limit") << "A" << "100000" << "mm" << "";
        QTest::newRow("other length") << "A" << "2" << "mm" << "";
        QTest::newRow("other unit") << "A" << "1" << "um" << "";
        QTest::newRow("other name") << "B" << "1" << "mm" << "";
    }
    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, length);
        QFETCH(QString, unit);
        QFETCH(QString, error);
        CalibrationWidget w(200, {record("A", 1, UnitMillimetre, 5)});
        Form f(w);
        w.show();
        f.fill(name, length, unit);
        QSignalSpy accepted(&w, &QDialog::accepted);
        QTest::mouseClick(f.ok, Qt::LeftButton);
        if (error.isEmpty()) {
            QCOMPARE(accepted.count(), 1);
            QVERIFY(f.error->isHidden());
        } else {
            QCOMPARE(accepted.count(), 0);
            QVERIFY(w.isVisible());
            QVERIFY(!f.error->isHidden());
            QCOMPARE(f.error->text(), error);
        }
    }

    void errorStaysVisibleAfterCorrection()
    {
        CalibrationWidget w(200, {});
        Form f(w);
        w.show();
        QTest::mouseClick(f.ok, Qt::LeftButton);
        QVERIFY(!f.error->isHidden());
        f.fill("A", "5", "mm");
        QVERIFY(!f.error->isHidden());
    }

    void inputLimits()
    {
        CalibrationWidget w(200, {});
        Form f(w);
        w.show();
        QTest::keyClicks(f.name, "ABCD");
        QCOMPARE(f.name->text(), QStringLiteral("ABC"));
        QTest::keyClicks(f.length, "1a-2.3,4");
        QCOMPARE(f.length->text(), QStringLiteral("1234"));
        f.length->clear();
        QTest::keyClicks(f.length, "1000001");
        QCOMPARE(f.length->text(), QStringLiteral("100000"));
    }

    void modalRunAccepts()
    {
        CalibrationWidget w(200, {});
        QTimer::singleShot(0, &w, [&w] {
            Form f(w);
            f.fill("A", "1", "mm");
            QTest::mouseClick(f.ok, Qt::LeftButton);
        });
        QCOMPARE(w.exec(), int(QDialog::Accepted));
        QCOMPARE(w.calibration().real, 5.0);
    }

    void unusableShapeIsRefused_data()
    {
        QTest::addColumn<double>("pixels");
        QTest::newRow("degenerate circle") << 0.0;
        QTest::newRow("negative") << -10.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    }
    void unusableShapeIsRefused()
    {
        QFETCH(double, pixels);
        CalibrationWidget w(pixels, {});
        QString shown;
        bool formShown = false;
        QTimer::singleShot(0, this, [&] {
            formShown = w.isVisible();
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->windowTitle() + "|" + box->text();
                box->accept();
            }
        });
        QCOMPARE(w.exec(), int(QDialog::Rejected));
        QVERIFY(!formShown);
        QCOMPARE(shown, QStringLiteral("提醒|标定图形长度无效，请重新绘制"));
        QCOMPARE(w.calibration().real, 0.0);

        // Even when shown without exec, OK does not accept it.
        Form f(w);
        w.show();
        f.fill("A", "1", "mm");
        QSignalSpy accepted(&w, &QDialog::accepted);
        QTest::mouseClick(f.ok, Qt::LeftButton);
        QCOMPARE(accepted.count(), 0);
        QVERIFY(f.preview->text().isEmpty());
    }

    void englishCatalogue()
    {
        QTranslator translator;
        QVERIFY(translator.load(":/language_en.qm"));
        QVERIFY(qApp->installTranslator(&translator));
        {
            CalibrationWidget w(200, {});
            Form f(w);
            QCOMPARE(w.windowTitle(), QStringLiteral("Calibration"));
            QCOMPARE(w.findChild<QLabel *>("label")->text(), QStringLiteral("Name"));
            QCOMPARE(w.findChild<QLabel *>("label_2")->text(), QStringLiteral("Length"));
            QCOMPARE(w.findChild<QLabel *>("label_3")->text(), QStringLiteral("Unit"));
            QCOMPARE(w.findChild<QLabel *>("label_4")->text(), QStringLiteral("Real Pixel:"));
            QCOMPARE(w.findChild<QLabel *>("label_5")->text(), QStringLiteral("Real Ruler:"));
            QCOMPARE(f.ok->text(), QStringLiteral("OK"));
            QCOMPARE(f.unit->itemText(0), QStringLiteral("mm"));
            // Messages built in code stay Chinese.
            w.show();
            QTest::mouseClick(f.ok, Qt::LeftButton);
            QCOMPARE(f.error->text(), QStringLiteral("标定参数不能为空"));
            QCOMPARE(translator.translate("CalibrationWidget", "该标定已存在"),
                     QStringLiteral("Calibration exist"));
        }
        qApp->removeTranslator(&translator);
    }
};
ZORVAT_TEST(TestCalibrationWidget)
#include "tst_calibrationwidget.moc"
