// The drawing settings dialog: loading with clamping and write-back, every change
// written before it is announced, cancelled colour choices, failed writes.
#include "platform/defaultdirs.h"
#include "settings/drawsettingdialog.h"
#include "settings/settingsstore.h"
#include "testregistry.h"
#include "unprivileged.h"
#include "workdir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {
// Answers the colour and folder choices the way a test says.
class AnsweredDialog : public DrawSettingDialog
{
public:
    QColor colorAnswer;  // invalid: the user cancels
    // Stays empty unless a test sets it, and the dialog takes an empty answer as a cancelled
    // choice.
    QString dirAnswer;
    int colorAsked = 0;
    // The colour the dialog started from at each question, in order; it shows which colour the
    // dialog held as current at that moment.
    QList<QColor> colorsOffered;
    QStringList dirStarts;

protected:
    // Takes the place of the modal colour dialog, so a click on a swatch runs to its end without a
    // user. The answer has to be set before the click.
    QColor askColor(const QColor &current) override
    {
        ++colorAsked;
        colorsOffered << current;
        return colorAnswer;
    }
    QString askDirectory(const QString &start) override
    {
        dirStarts.append(start);
        return dirAnswer;
    }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads the file through QSettings and not through the settings store, so a value counts only if
// Qt's own INI reader finds it under "draw/".
QVariant stored(const char *key)
{
    QSettings s("./config.ini", QSettings::IniFormat);
    return s.value(QString("draw/") + key);
}

// Has to run before the dialog is made, because the dialog loads its values in the constructor. A
// short write ends the program as well, since a test on half a file would prove nothing.
void writeRaw(const QByteArray &content)
{
    QFile f("config.ini");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        qFatal("cannot write config.ini");
}
}  // namespace

class TestDrawSettingDialog : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    // Runs before every test function and every data row. The tests name config.ini relative to
    // the current directory, so nothing may go on if entering the work folder failed.
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void closeButtonClosesTheDialog()
    {
        AnsweredDialog d;
        // A child widget reports isVisible() only once its window is shown, so the check of the
        // button needs this.
        d.show();
        auto *close = d.findChild<QPushButton *>("closeButton");
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->text(), QString("关闭"));
        close->click();
        QVERIFY(!d.isVisible());
    }

    void noFileShowsMinimaAndWritesNothing()
    {
        AnsweredDialog d;
        // With no stored value each spin box rests on its own minimum, which is 13 for the text
        // size and 1 for the others.
        QCOMPARE(d.findChild<QSpinBox *>("spinBox")->value(), 1);
        QCOMPARE(d.findChild<QSpinBox *>("spinBox_2")->value(), 1);
        QCOMPARE(d.findChild<QSpinBox *>("spinBox_3")->value(), 13);
        QCOMPARE(d.findChild<QSpinBox *>("spinBox_4")->value(), 1);
        for (const char *swatch : {"pushButton", "pushButton_2", "pushButton_3", "pushButton_5"})
            QCOMPARE(d.findChild<QPushButton *>(swatch)->styleSheet(), QString("background-color: rgb(0,0,0)"));
        QVERIFY(!d.findChild<QCheckBox *>("checkBox")->isChecked());
        QCOMPARE(d.findChild<QLineEdit *>("lineEdit")->text(), platformDefaultDir("D:/"));
        for (const char *spin : {"doubleSpinBox", "doubleSpinBox_2", "doubleSpinBox_3", "doubleSpinBox_4"})
            QCOMPARE(d.findChild<QDoubleSpinBox *>(spin)->value(), 0.0);
        // Values missing from the file are not filled in by loading, so opening the dialog creates
        // no file.
        QVERIFY(!QFile::exists("config.ini"));
        QCOMPARE(d.windowTitle(), QString("绘制设置"));
    }

    void loadClampsAndWritesBack_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<QString>("key");
        // Both the number the spin box shows and the one the file holds afterwards. A negative
        // number marks the row where the two differ.
        QTest::addColumn<int>("shown");
        // The point width ends at 3, so 5 is shown as 3 and the file is corrected to 3.
        QTest::newRow("point width 5") << QByteArray("[draw]\nPointWidth=5\n") << "spinBox"
                                       << "PointWidth" << 3;
        QTest::newRow("point width 2") << QByteArray("[draw]\nPointWidth=2\n") << "spinBox"
                                       << "PointWidth" << 2;
        QTest::newRow("text size 40") << QByteArray("[draw]\nTextSize=40\n") << "spinBox_3"
                                      << "TextSize" << 40;
        QTest::newRow("text size 500") << QByteArray("[draw]\nTextSize=500\n") << "spinBox_3"
                                       << "TextSize" << 400;
        // Too small a value is treated differently from too large a one: -4 stays in the file
        // while the box shows 1. LineWidth is there to show that a neighbouring key survives.
        QTest::newRow("cross width -4") << QByteArray("[draw]\nDrawCrossWidth=-4\nLineWidth=2\n") << "spinBox_4"
                                        << "DrawCrossWidth" << -4;
    }
    void loadClampsAndWritesBack()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, spin);
        QFETCH(QString, key);
        QFETCH(int, shown);
        writeRaw(file);
        AnsweredDialog d;
        const int value = d.findChild<QSpinBox *>(spin)->value();
        if (shown < 0) {
            // Below the range: the spin box stays at its minimum and nothing is written for it.
            QCOMPARE(value, 1);
            QCOMPARE(stored(qPrintable(key)).toInt(), shown);
            QCOMPARE(stored("LineWidth").toInt(), 2);
            return;
        }
        QCOMPARE(value, shown);
        // The constructor has already written the result back: PointWidth=5 now reads 3 in the
        // file and TextSize=500 reads 400, while 2 and 40 are unchanged.
        QCOMPARE(stored(qPrintable(key)).toInt(), shown);
    }

    void storedNonsenseShowsDefaults()
    {
        // Four ways to be unusable: a word for a whole number, a double that is not finite, one
        // beyond the range of double, and an unknown colour name.
        writeRaw("[draw]\nPointWidth=many\nRingDistance1=nan\nLineDistance1=1e400\nTextColor=red-ish\n");
        AnsweredDialog d;
        QCOMPARE(d.findChild<QSpinBox *>("spinBox")->value(), 1);
        QCOMPARE(d.findChild<QDoubleSpinBox *>("doubleSpinBox")->value(), 0.0);
        QCOMPARE(d.findChild<QDoubleSpinBox *>("doubleSpinBox_3")->value(), 0.0);
        QCOMPARE(d.findChild<QPushButton *>("pushButton_3")->styleSheet(), QString("background-color: rgb(0,0,0)"));
    }

    void changesAreWrittenThenAnnounced()
    {
        writeRaw("[draw]\nLineWidth=2\nTextSize=20\n");
        AnsweredDialog d;
        QList<QPair<int, QVariant>> seen;
        QStringList fileAtSignal;
        // The dialog lives in the same thread, so this runs inside the emit. Reading the file here
        // shows what was already written when the change was announced.
        connect(&d, &DrawSettingDialog::drawChange, this, [&](DrawProperty key, QVariant value) {
            seen.append({int(key), value});
            fileAtSignal.append(stored(qPrintable(drawSettingKey(key))).toString());
        });
        // The order of these five changes is the order expected in `seen` and `fileAtSignal`
        // below.
        d.findChild<QSpinBox *>("spinBox")->setValue(3);
        d.findChild<QDoubleSpinBox *>("doubleSpinBox_3")->setValue(-1.25);
        d.findChild<QCheckBox *>("checkBox")->click();
        d.colorAnswer = QColor(10, 20, 30);
        d.findChild<QPushButton *>("pushButton_2")->click();
        d.dirAnswer = work.path();
        d.findChild<QPushButton *>("pushButton_4")->click();

        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen[0].first, int(PointWidth));
        QCOMPARE(seen[0].second, QVariant(3));
        QCOMPARE(seen[1].first, int(LineDistance1));
        QCOMPARE(seen[1].second.toDouble(), -1.25);
        QCOMPARE(seen[2].first, int(Antialiasing));
        QCOMPARE(seen[2].second, QVariant(true));
        QCOMPARE(seen[3].first, int(LineColor));
        QCOMPARE(seen[3].second.value<QColor>(), QColor(10, 20, 30));
        QCOMPARE(seen[4].first, int(QuickSavePath));
        QCOMPARE(seen[4].second.toString(), work.path());
        // The colour's text form is not spelled out; its entry is compared with what the file
        // holds at the end, which proves it was already complete when announced.
        QCOMPARE(fileAtSignal, QStringList({"3", "-1.25", "true", stored("LineColor").toString(), work.path()}));
        QCOMPARE(stored("LineColor").value<QColor>(), QColor(10, 20, 30));
        QCOMPARE(d.findChild<QPushButton *>("pushButton_2")->styleSheet(), QString("background-color: rgb(10,20,30)"));
        QCOMPARE(d.findChild<QLineEdit *>("lineEdit")->text(), work.path());
        // Keys nobody changed are left as they were.
        QCOMPARE(stored("LineWidth").toInt(), 2);
        QCOMPARE(stored("TextSize").toInt(), 20);
        // No folder was stored, so the folder choice started at the default shown in the line
        // edit.
        QCOMPARE(d.dirStarts, QStringList({platformDefaultDir("D:/")}));
    }

    void colourDialogOpensOnTheSwatchColour()
    {
        // Stored before the dialog is made, so that the swatch loads this colour.
        QVERIFY(writeDrawSetting(LineColor, QColor(200, 10, 10)));
        AnsweredDialog d;
        auto *swatch = d.findChild<QPushButton *>("pushButton_2");
        swatch->click();  // cancelled
        d.colorAnswer = QColor(1, 2, 3);
        swatch->click();
        swatch->click();
        // The first click is cancelled, so the second question offers the loaded colour again. The
        // second is accepted, so the third offers (1, 2, 3).
        QCOMPARE(d.colorsOffered, QList<QColor>({QColor(200, 10, 10), QColor(200, 10, 10), QColor(1, 2, 3)}));
    }

    void cancelledChoicesChangeNothing()
    {
        writeRaw("[draw]\nLineWidth=2\n");
        AnsweredDialog d;
        // Read after the constructor, so anything loading itself wrote is already included and the
        // comparison covers the clicks alone.
        const QByteArray before = readFile("config.ini");
        QSignalSpy spy(&d, &DrawSettingDialog::drawChange);
        for (const char *swatch : {"pushButton", "pushButton_2", "pushButton_3", "pushButton_5"})
            d.findChild<QPushButton *>(swatch)->click();
        d.findChild<QPushButton *>("pushButton_4")->click();
        // Shows that every swatch did ask; without this, buttons connected to nothing would pass
        // the test as well.
        QCOMPARE(d.colorAsked, 4);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(readFile("config.ini"), before);
        QCOMPARE(d.findChild<QPushButton *>("pushButton_2")->styleSheet(), QString("background-color: rgb(0,0,0)"));
        // Typing a folder is no choice.
        d.findChild<QLineEdit *>("lineEdit")->setText("/elsewhere");
        QCOMPARE(spy.count(), 0);
    }

    void keyboardFollowsDialogConventions()
    {
        // Push buttons in a QDialog are auto-default unless told otherwise, so Return in a field
        // could press one of them. That is what this test rules out.
        AnsweredDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *spin = d.findChild<QSpinBox *>("spinBox_2");
        spin->setFocus();
        // Enter in a field presses no colour or folder button.
        QTest::keyClick(spin, Qt::Key_Return);
        QCOMPARE(d.colorAsked, 0);
        QVERIFY(d.dirStarts.isEmpty());
        QVERIFY(d.isVisible());
        // The spin box lets Escape through to the dialog, which closes as rejected.
        QTest::keyClick(spin, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void failedWriteKeepsTheFileAndIsToldOnce()
    {
        writeRaw("[draw]\nLineWidth=2\nPointWidth=2\n");
        const QByteArray before = readFile("config.ini");
        // Without write permission on the folder no new file can be made in it, while the existing
        // config.ini can still be read.
        QVERIFY(QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::ExeOwner));
        QStringList told;
        QList<int> announced;
        {
            // A user who may override permissions would write in spite of them, so that ability is
            // given up for this block.
            Unprivileged guard;
            if (!guard.isActive()) {
                // QSKIP leaves the function, so the line after the block that restores the
                // permissions would not be reached.
                QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("cannot give up the permission override of this user");
            }
            // Loading writes "PointWidth" back and fails already.
            AnsweredDialog d;
            connect(&d, &DrawSettingDialog::writeFailed, this,
                    [&](const QString &path, const QString &reason) { told.append(path + "|" + reason); });
            connect(&d, &DrawSettingDialog::drawChange, this, [&](DrawProperty key) { announced.append(key); });
            // The write failed in the constructor, before anyone could connect to the signal. The
            // dialog keeps the message until it is shown, which is why the count becomes 1 only
            // after show().
            QVERIFY(told.isEmpty());
            d.show();
            QCOMPARE(told.size(), 1);
            d.findChild<QSpinBox *>("spinBox_2")->setValue(3);
            d.findChild<QSpinBox *>("spinBox_3")->setValue(20);
            // Both new changes fail to be written too, but the user is not told again.
            QCOMPARE(told.size(), 1);
        }
        QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(told.first().startsWith("./config.ini|"));
        // Longer than the path and the bar, so a reason was given as well.
        QVERIFY(told.first().size() > QString("./config.ini|").size());
        // The session still gets its changes; the file keeps its old content.
        QCOMPARE(announced, QList<int>({LineWidth, TextSize}));
        QCOMPARE(readFile("config.ini"), before);
    }

    // The scale bar's switch, corner and colour: each stored at once, the other
    // two kept, and announced with the whole style.
    void scaleBarChoicesAreStoredAndAnnounced()
    {
        // QSignalSpy can record an argument of a custom type only if the type is registered.
        qRegisterMetaType<ScaleBarStyle>();
        AnsweredDialog dialog;
        QSignalSpy changes(&dialog, &DrawSettingDialog::scaleBarChange);
        auto *shown = dialog.findChild<QCheckBox *>("checkBox_2");
        auto *corner = dialog.findChild<QComboBox *>("comboBox");
        QVERIFY(shown && corner && !shown->isChecked());
        // The entries of the box follow the values of Qt::Corner, from 0 for top left to 3 for
        // bottom right, so an index can be used as a corner directly.
        QCOMPARE(corner->currentIndex(), int(Qt::BottomRightCorner));
        QCOMPARE(changes.count(), 0);  // loading writes nothing

        shown->click();
        corner->setCurrentIndex(Qt::TopRightCorner);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the
        // user, so the test emits it itself.
        emit corner->activated(int(Qt::TopRightCorner));
        dialog.colorAnswer = QColor(0, 128, 255);
        dialog.findChild<QPushButton *>("pushButton_6")->click();
        // No colour is stored yet, so the question starts from the default, white.
        QCOMPARE(dialog.colorsOffered.last(), QColor(Qt::white));
        dialog.colorAnswer = QColor();  // cancelled: nothing changes
        dialog.findChild<QPushButton *>("pushButton_6")->click();

        // One each for the switch, the corner and the accepted colour; the cancelled question adds
        // none.
        QCOMPARE(changes.count(), 3);
        // The last signal came from the colour, yet it also carries the switch and the corner set
        // before it.
        const auto last = changes.last().first().value<ScaleBarStyle>();
        QVERIFY(last.shown);
        QCOMPARE(last.corner, Qt::TopRightCorner);
        QCOMPARE(last.color, QColor(0, 128, 255));
        const ScaleBarStyle back = readScaleBarStyle();
        QVERIFY(back.shown);
        QCOMPARE(back.corner, Qt::TopRightCorner);
        QCOMPARE(back.color, QColor(0, 128, 255));

        // A second dialog shows that the choices come back from the file and not from the first
        // dialog's memory.
        AnsweredDialog again;
        QVERIFY(again.findChild<QCheckBox *>("checkBox_2")->isChecked());
        QCOMPARE(again.findChild<QComboBox *>("comboBox")->currentIndex(), int(Qt::TopRightCorner));
    }
};

ZORVAT_TEST(TestDrawSettingDialog)
#include "tst_drawsettingdialog.moc"
