/*
 * Fills in the calibration dialog and checks what comes out of it: the preview, the message after
 * a refused OK, and the record from calibration(). Form finds the dialog's widgets by object name
 * and is the tests' common way in. Values are set directly where just their judgement matters and
 * typed key by key where the field's own behaviour does. The texts expected without a translator
 * are the Chinese source texts, and the length is read by the rules of the default locale, so a
 * test that changes either has to put it back.
 */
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
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <limits>

namespace {
// Holds pointers to widgets that belong to the dialog, so a Form must not be used after its dialog
// is gone. findChild gives null for a name it does not find.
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
    // Asked in the first test; the other tests use the pointers without checking them again.
    bool complete() const { return name && length && unit && pixels && preview && error && ok; }
    // setText is not held back by a validator, so values can be entered here that typing might not
    // produce.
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
        // The first argument is the drawn length in pixels, the second the list of calibrations
        // that exist already, empty here.
        CalibrationWidget w(200, {});
        Form f(w);
        QVERIFY(f.complete());
        QCOMPARE(w.windowTitle(), QStringLiteral("标定"));
        QCOMPARE(w.size(), QSize(324, 187));
        QCOMPARE(f.pixels->text(), QStringLiteral("200 pixel"));
        // isHidden is the right question here: isVisible is false for any child of a dialog that
        // has not been shown.
        QVERIFY(f.error->isHidden());
        // No length yet, no scale: not "0 mm/pixel".
        QCOMPARE(f.preview->text(), QString());
        // The order counts as well, since the first entry is the unit the dialog opens with.
        QCOMPARE(f.unit->count(), 3);
        QCOMPARE(f.unit->currentText(), QStringLiteral("mm"));
        QCOMPARE(f.unit->itemText(1), QStringLiteral("um"));
        QCOMPARE(f.unit->itemText(2), QStringLiteral("mil"));
    }

    // The preview is length per pixel in the chosen unit, while real is in micrometres per pixel.
    // With 200 pixels, 2 mil shows 2 / 200 = 0.01 mil/pixel but gives 2 * 25.4 / 200 = 0.254.
    void previewAndScale_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<double>("real");
        QTest::newRow("mm") << "1"
                            << "mm"
                            << "0.005 mm/pixel" << 5.0;
        QTest::newRow("mil") << "2"
                             << "mil"
                             << "0.01 mil/pixel" << 0.254;
        QTest::newRow("um") << "500"
                            << "um"
                            << "2.5 um/pixel" << 2.5;
        QTest::newRow("third") << "1"
                               << "um"
                               << "0.005 um/pixel" << 0.005;
        QTest::newRow("decimal") << "0.5"
                                 << "mm"
                                 << "0.0025 mm/pixel" << 2.5;
        // 0.001 / 200 is small enough for the preview to switch to exponent form. The scale is
        // 0.001 * 1000 / 200 = 0.005.
        QTest::newRow("smallest") << "0.001"
                                  << "mm"
                                  << "5e-06 mm/pixel" << 0.005;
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
        // The record keeps the length in the unit chosen, not converted to micrometres.
        QCOMPARE(r.length, length.toDouble());
        QCOMPARE(r.unit, unit);
        QCOMPARE(r.real, real);
    }

    // 2 / 400 is 0.005 in either unit, so only the unit's name may change. The length is not
    // touched in between, so the preview has to follow the combo box as well as the length field.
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
        // An empty error text, as in the later cases, means that OK is accepted.
        QTest::newRow("empty name") << ""
                                    << "1"
                                    << "mm"
                                    << "标定参数不能为空";
        QTest::newRow("empty length") << "A"
                                      << ""
                                      << "mm"
                                      << "标定参数不能为空";
        // A zero is typed, not missing: the message says what is wrong with it.
        QTest::newRow("zero length") << "A"
                                     << "0"
                                     << "mm"
                                     << "长度应在0.001到100000之间";
        QTest::newRow("zero decimal") << "A"
                                      << "0.000"
                                      << "mm"
                                      << "长度应在0.001到100000之间";
        // The dialog already knows A with 1 mm. A duplicate agrees in name, length and unit; the
        // last three cases change one of these at a time and are accepted.
        QTest::newRow("duplicate") << "A"
                                   << "1"
                                   << "mm"
                                   << "该标定已存在";
        // Lengths are compared as numbers, so 1.000 is the same calibration as 1.
        QTest::newRow("duplicate decimal") << "A"
                                           << "1.000"
                                           << "mm"
                                           << "该标定已存在";
        // Text the field does not accept as complete (it got there without typing).
        QTest::newRow("over the limit") << "A"
                                        << "999999"
                                        << "mm"
                                        << "长度应在0.001到100000之间";
        QTest::newRow("too fine") << "A"
                                  << "0.0005"
                                  << "mm"
                                  << "长度应在0.001到100000之间";
        QTest::newRow("decimal") << "A"
                                 << "0.5"
                                 << "mm"
                                 << "";
        // Lies exactly on the lower limit, which belongs to the range just as 100000 does, and is
        // accepted without a leading zero.
        QTest::newRow("smallest") << "A"
                                  << ".001"
                                  << "mm"
                                  << "";
        QTest::newRow("the limit") << "A"
                                   << "100000"
                                   << "mm"
                                   << "";
        QTest::newRow("other length") << "A"
                                      << "2"
                                      << "mm"
                                      << "";
        QTest::newRow("other unit") << "A"
                                    << "1"
                                    << "um"
                                    << "";
        QTest::newRow("other name") << "B"
                                    << "1"
                                    << "mm"
                                    << "";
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
        // Has to exist before the click, because accepted is emitted while the click is handled.
        QSignalSpy accepted(&w, &QDialog::accepted);
        QTest::mouseClick(f.ok, Qt::LeftButton);
        if (error.isEmpty()) {
            QCOMPARE(accepted.count(), 1);
            QVERIFY(f.error->isHidden());
        } else {
            QCOMPARE(accepted.count(), 0);
            // A refused OK keeps the dialog open, so the entry can be corrected.
            QVERIFY(w.isVisible());
            QVERIFY(!f.error->isHidden());
            QCOMPARE(f.error->text(), error);
        }
    }

    // A message speaks of the form as it was at OK: any edit takes it away, and the
    // next OK judges the new values.
    void errorClearsWhenTheFormChanges_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::newRow("name") << "name";
        QTest::newRow("length") << "length";
        QTest::newRow("unit") << "unit";
    }
    void errorClearsWhenTheFormChanges()
    {
        QFETCH(QString, edited);
        CalibrationWidget w(200, {});
        Form f(w);
        w.show();
        // A length of 0 is what brings up the message.
        f.fill("A", "0", "mm");
        QTest::mouseClick(f.ok, Qt::LeftButton);
        QVERIFY(!f.error->isHidden());
        // Each case changes one field. setText leaves the cursor at the end, so the keys are
        // appended: the name becomes AB, or the length 0.5.
        if (edited == "name")
            QTest::keyClicks(f.name, "B");
        else if (edited == "length")
            QTest::keyClicks(f.length, ".5");
        else
            f.unit->setCurrentText("um");
        // OK has not been pressed again, so the edit itself must have hidden the message.
        QVERIFY(f.error->isHidden());
        QVERIFY(w.isVisible());

        // After a change of name or unit the length is still 0, so the form is filled anew before
        // the next OK.
        f.fill("A", "0.5", "mm");
        QSignalSpy accepted(&w, &QDialog::accepted);
        QTest::mouseClick(f.ok, Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(w.calibration().length, 0.5);
    }

    // Typed as a user would, in C, German and Chinese locales: the field keeps
    // every key, and OK takes exactly the number typed or refuses it with the
    // range message (length -1), never a number with keys left out.
    void typedLengthIsTakenOrRefused_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<double>("length");
        const double refused = -1;
        QTest::newRow("C point") << "C"
                                 << "0.5" << 0.5;
        // The comma groups thousands in the C locale. Skipping it would turn 0,5 into 5.
        QTest::newRow("C comma") << "C"
                                 << "0,5" << refused;
        QTest::newRow("C grouped") << "C"
                                   << "1,000" << 1000.0;
        // Two digits after the comma are no group of thousands, so this must not pass as 1234.
        QTest::newRow("C badly grouped") << "C"
                                         << "12,34" << refused;
        // 1e3 would be 1000 and within range; it is refused for its form, not its value.
        QTest::newRow("C exponent") << "C"
                                    << "1e3" << refused;
        QTest::newRow("C negative") << "C"
                                    << "-1" << refused;
        QTest::newRow("C over the limit") << "C"
                                          << "100001" << refused;
        // The number is within range but has more than three decimals.
        QTest::newRow("C four decimals") << "C"
                                         << "1.2345" << refused;
        QTest::newRow("C two points") << "C"
                                      << "1.2.3" << refused;
        QTest::newRow("C letters") << "C"
                                   << "1a" << refused;
        QTest::newRow("C the limit") << "C"
                                     << "100,000" << 100000.0;
        QTest::newRow("C three decimals") << "C"
                                          << "0.125" << 0.125;
        QTest::newRow("de comma") << "de_DE"
                                  << "0,5" << 0.5;
        // The point groups thousands in German, but two digits after it cannot be a group, so it
        // is taken as a decimal point.
        QTest::newRow("de point, no grouping") << "de_DE"
                                               << "12.25" << 12.25;
        // Three digits after the point do form a group, so these keys mean a thousand here and
        // just 1 in the C locale.
        QTest::newRow("de grouped") << "de_DE"
                                    << "1.000" << 1000.0;
        QTest::newRow("de grouped with decimals") << "de_DE"
                                                  << "1.000,5" << 1000.5;
        QTest::newRow("de four decimals") << "de_DE"
                                          << "1,2345" << refused;
        QTest::newRow("de exponent") << "de_DE"
                                     << "1e3" << refused;
        // Read with German grouping this is 100001, one above the limit.
        QTest::newRow("de over the limit") << "de_DE"
                                           << "100.001" << refused;
        QTest::newRow("zh point") << "zh_CN"
                                  << "2.5" << 2.5;
        // Chinese uses point and comma as the C locale does, so the comma is no decimal sign here
        // either.
        QTest::newRow("zh comma") << "zh_CN"
                                  << "0,5" << refused;
        QTest::newRow("zh grouped") << "zh_CN"
                                    << "1,000" << 1000.0;
        QTest::newRow("zh negative") << "zh_CN"
                                     << "-1" << refused;
    }
    void typedLengthIsTakenOrRefused()
    {
        QFETCH(QString, locale);
        QFETCH(QString, keys);
        QFETCH(double, length);
        // The guard puts the old locale back on each way out, including the early return of a
        // failed QCOMPARE. Otherwise later tests would read numbers by the wrong rules.
        const QLocale before;
        // Has to come before the dialog is built, because a widget without a parent takes over the
        // default locale when it is created.
        QLocale::setDefault(QLocale(locale));
        auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        CalibrationWidget w(200, {});
        Form f(w);
        w.show();
        QTest::keyClicks(f.name, "A");
        QTest::keyClicks(f.length, keys);
        // Compared before OK is pressed: the field must show each key typed, even those that make
        // the length unacceptable.
        QCOMPARE(f.length->text(), keys);
        QSignalSpy accepted(&w, &QDialog::accepted);
        QTest::mouseClick(f.ok, Qt::LeftButton);
        if (length > 0) {
            QCOMPARE(accepted.count(), 1);
            QCOMPARE(w.calibration().length, length);
        } else {
            QCOMPARE(accepted.count(), 0);
            QVERIFY(!f.error->isHidden());
            QCOMPARE(f.error->text(), QString("长度应在0.001到100000之间"));
            // A length that is refused must not show a scale either.
            QVERIFY(f.preview->text().isEmpty());
        }
    }

    // The name field stops at three characters, so the D is dropped. The length field drops
    // nothing and leaves the judging to OK.
    void inputLimits()
    {
        CalibrationWidget w(200, {});
        Form f(w);
        w.show();
        QTest::keyClicks(f.name, "ABCD");
        QCOMPARE(f.name->text(), QStringLiteral("ABC"));
        // Nothing typed vanishes.
        QTest::keyClicks(f.length, "1a-2.3,4");
        QCOMPARE(f.length->text(), QStringLiteral("1a-2.3,4"));
    }

    void modalRunAccepts()
    {
        CalibrationWidget w(200, {});
        // exec() blocks in an event loop of its own, so the input has to be queued beforehand and
        // runs from inside that loop. With w as context object the call is dropped if w is
        // destroyed first.
        QTimer::singleShot(0, &w, [&w] {
            Form f(w);
            f.fill("A", "1", "mm");
            QTest::mouseClick(f.ok, Qt::LeftButton);
        });
        QCOMPARE(w.exec(), int(QDialog::Accepted));
        // 1 mm over 200 pixels: 1000 / 200 = 5.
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
    // With an unusable pixel length, exec() shows a message box in place of the form and returns
    // Rejected.
    void unusableShapeIsRefused()
    {
        QFETCH(double, pixels);
        CalibrationWidget w(pixels, {});
        QString shown;
        bool formShown = false;
        // Runs while exec() is waiting for the message box. Unless the box is closed from here,
        // exec() would not return.
        QTimer::singleShot(0, this, [&] {
            // Noted before the box is closed, to show that the form was not already open behind
            // it.
            formShown = w.isVisible();
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->windowTitle() + "|" + box->text();
                box->accept();
            }
        });
        QCOMPARE(w.exec(), int(QDialog::Rejected));
        QVERIFY(!formShown);
        QCOMPARE(shown, QStringLiteral("提醒|标定图形长度无效，请重新绘制"));
        // 0 is the value of an unset scale, as calibrationScale gives it for an unknown unit.
        QCOMPARE(w.calibration().real, 0.0);

        // Even when shown without exec, OK does not accept it.
        Form f(w);
        w.show();
        f.fill("A", "1", "mm");
        QSignalSpy accepted(&w, &QDialog::accepted);
        QTest::mouseClick(f.ok, Qt::LeftButton);
        QCOMPARE(accepted.count(), 0);
        // The form is filled in correctly; it is the pixel length alone that leaves no scale to
        // show.
        QVERIFY(f.preview->text().isEmpty());
    }

    void englishCatalogue()
    {
        QTranslator translator;
        QVERIFY(translator.load(":/language_en.qm"));
        // Comes before the dialog is built, because its texts are expected in English straight
        // after construction.
        QVERIFY(qApp->installTranslator(&translator));
        {
            // The enclosing block destroys the dialog before the translator is removed, as
            // removing it sends a language change to the widgets still there.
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
            // The dialog's messages speak the interface's language.
            w.show();
            // The form is still empty, which is what brings up the message about empty parameters.
            QTest::mouseClick(f.ok, Qt::LeftButton);
            QCOMPARE(f.error->text(), QStringLiteral("Calibration parameters cannot be empty"));
            f.fill("A", "1e3", "mm");
            QTest::mouseClick(f.ok, Qt::LeftButton);
            QCOMPARE(f.error->text(), QStringLiteral("The length must be between 0.001 and 100000"));
            // Looked up directly, with the class name as context and the Chinese text as key: this
            // dialog was given no existing calibrations, so it has no duplicate to report.
            QCOMPARE(translator.translate("CalibrationWidget", "该标定已存在"), QStringLiteral("Calibration exist"));
        }
        // Other tests compare the Chinese source texts, so the translator must not stay installed.
        qApp->removeTranslator(&translator);
    }
};
ZORVAT_TEST(TestCalibrationWidget)
#include "tst_calibrationwidget.moc"
