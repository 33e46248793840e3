#include "measure/base.h"
#include "measure/graphicsconnect.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/measuretable.h"
#include "imaging/pictureio.h"
#include "page/resultswindow.h"
#include "page/showwidget.h"
#include "page/useranswers.h"
#include "pagehelpers.h"
#include "testregistry.h"
#include "workdir.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTranslator>
#include <QtTest>
#include <cmath>

namespace {
// Answers at once in place of the dialogs, so a test never waits for a user. Set `savePath` before
// an export and read `told` after it; messages pile up over the whole test.
class Answers : public UserAnswers
{
public:
    Answers() : UserAnswers(nullptr) { }
    QString savePath;  // empty: the dialog is cancelled
    QStringList told;  // "title|text"

    void information(const QString &title, const QString &text) override { told << title + "|" + text; }
    QString askSaveFileName(const QString &, const QString &, const QString &, QString *) override { return savePath; }
};

// A still page showing a 400x300 picture at 100 %, its results table open.
struct ResultsPage {
    // The page comes first because the window and the table are reached through it; the two
    // pointers below are only borrowed.
    ShowWidget page{nullptr, false};
    Answers answers;
    ResultsWindow *window;
    MeasureTable *table;

    ResultsPage()
    {
        setDisplayArea(&page, 800, 600);
        QPixmap picture(400, 300);
        picture.fill(Qt::gray);
        page.setPixmap(picture);
        // Has to come before resultsWindow() is asked for, and is given the answers that the
        // window's export will use.
        page.showResults(&answers);
        window = page.resultsWindow();
        table = window->table();
    }

    MainScene *scene() const { return page.measureScene(); }
    QString cell(int row, int column) const { return table->index(row, column).data().toString(); }
    QString cell(int row, const QString &name, const QString &unit) const
    {
        const int c = table->columnOf(name, unit);
        // A missing column gives a text of its own. An empty string would look the same as a cell
        // left blank because the shape has no such value.
        return c < 0 ? QStringLiteral("(no column)") : cell(row, c);
    }
    QString statistic(MeasureTable::Statistic s, const QString &name, const QString &unit) const
    {
        return cell(table->statisticRow(s), name, unit);
    }
    QStringList headers() const
    {
        QStringList h;
        for (int c = 0; c < table->columnCount(); ++c)
            h << table->headerData(c, Qt::Horizontal).toString();
        return h;
    }
    QList<int> selectedRows() const
    {
        QList<int> r;
        for (const QModelIndex &i : window->tableView()->selectionModel()->selectedRows())
            r << i.row();
        // The selection model lists rows in no promised order; sorted, they can be compared with a
        // fixed list.
        std::sort(r.begin(), r.end());
        return r;
    }
};

// Draws with two clicks on opposite corners. The tool is put back to none afterwards, so that
// later clicks and drags act on shapes and do not draw new ones.
void drawRect(ShowWidget *page, const QPointF &from, const QPointF &to)
{
    page->measureScene()->settings()->setTool(ShapeRect);
    clickOn(page, {from, to});
    page->measureScene()->settings()->setTool(ShapeNone);
}
}  // namespace

class TestResultsTable : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    // Run around each test and each data row, so files exported by one are not found by the next.
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void tableFollowsDrawingEditingUndoAndDeleting()
    {
        ResultsPage p;
        QCOMPARE(p.table->measurementRows(), 0);
        drawLine(&p.page, QPointF(50, 60), QPointF(350, 60));
        drawRect(&p.page, QPointF(100, 100), QPointF(200, 150));
        QCOMPARE(p.table->measurementRows(), 2);
        // Three fixed columns, then one for each value some shape shows: the length from the line,
        // the other four from the rectangle.
        QCOMPARE(p.headers(),
                 QStringList({"编号", "类型", "名称", "Len (px)", "Wid (px)", "Hei (px)", "CLen (px)", "Area (px²)"}));
        QCOMPARE(p.cell(0, MeasureTable::NumberColumn), QString("1"));
        QCOMPARE(p.cell(0, MeasureTable::TypeColumn), QString("Line"));
        QCOMPARE(p.cell(0, MeasureTable::NameColumn), QString("直线"));
        QCOMPARE(p.cell(0, "Len", "px"), QString("300"));
        // The line has no area, so the cell is blank and not zero.
        QCOMPARE(p.cell(0, "Area", "px²"), QString());
        // 100 x 50 pixels.
        QCOMPARE(p.cell(1, "Area", "px²"), QString("5000"));

        // Dragging the line's end: the row reads what the label reads.
        dragOn(&p.page, QPointF(350, 60), QPointF(250, 60));
        // From x = 50 to 250.
        QCOMPARE(p.cell(0, "Len", "px"), QString("200"));
        QVERIFY(p.scene()->itemList().at(0)->plainText().contains("200px"));
        p.page.undo();
        QCOMPARE(p.cell(0, "Len", "px"), QString("300"));

        // Another unit: the columns change with the labels.
        p.page.measureScene()->settings()->setCalibration(2.0);
        p.page.measureScene()->settings()->setUnit(UnitMicrometre);
        QCOMPARE(p.table->columnOf("Len", "px"), -1);
        // At 2 um per pixel the 300 px become 600 um. The area takes the factor twice: 5000 x 2 x
        // 2 = 20000.
        QCOMPARE(p.cell(0, "Len", "um"), QString("600"));
        QCOMPARE(p.cell(1, "Area", "um²"), QString("20000"));

        // Deleting the line: its column goes with it; undo brings both back.
        list(&p.page)->setCurrentRow(0);
        p.page.delItem();
        QCOMPARE(p.table->measurementRows(), 1);
        // The rectangle moves up to row 0 and is numbered 1: numbers follow the position and do
        // not stay with a shape.
        QCOMPARE(p.cell(0, MeasureTable::TypeColumn), QString("Rect"));
        QCOMPARE(p.cell(0, MeasureTable::NumberColumn), QString("1"));
        QCOMPARE(p.table->columnOf("Len", "um"), -1);
        p.page.undo();
        QCOMPARE(p.table->measurementRows(), 2);
        // Undo puts the line back in front of the rectangle, not at the end, so the rectangle is
        // number 2 again.
        QCOMPARE(p.cell(0, MeasureTable::TypeColumn), QString("Line"));
        QCOMPARE(p.cell(0, "Len", "um"), QString("600"));
        QCOMPARE(p.cell(1, MeasureTable::NumberColumn), QString("2"));

        p.page.delAllItem();
        QCOMPARE(p.table->measurementRows(), 0);
        // With no shapes left, only the fixed columns and the statistics rows remain.
        QCOMPARE(p.headers().size(), int(MeasureTable::FixedColumns));
        QCOMPARE(p.table->rowCount(), int(MeasureTable::StatisticCount));
    }

    void restoredAndPaintedInShapes()
    {
        // Restored shapes come as the side list lists them; a painted save empties both.
        ResultsPage p;
        p.scene()->fromJson(twoLines);
        // Restored records may come through the event loop, so the rows are waited for.
        QTRY_COMPARE(p.table->measurementRows(), 2);
        QCOMPARE(p.cell(0, "Len", "px"), QString("100"));
        QCOMPARE(p.cell(1, "Len", "px"), QString("100"));
        QString error;
        QVERIFY2(p.page.save(work.filePath("painted.jpg"), &error), qPrintable(error));
        QCOMPARE(list(&p.page)->count(), 0);
        QCOMPARE(p.table->measurementRows(), 0);
    }

    void rowsAndShapesSelectEachOther()
    {
        ResultsPage p;
        drawLine(&p.page, QPointF(50, 50), QPointF(350, 50));
        drawLine(&p.page, QPointF(50, 120), QPointF(350, 120));
        drawLine(&p.page, QPointF(50, 200), QPointF(350, 200));
        // A copy of the list as it is now. The pointers in it are compared after deletion and
        // undo.
        const QList<Base *> shapes = p.scene()->itemList();

        // A row clicked in the table selects its shape in the picture.
        QTableView *view = p.window->tableView();
        // A real click at the centre of the cell, in viewport coordinates, so the path from the
        // mouse to the selection is tested too.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(p.table->index(1, MeasureTable::TypeColumn)).center());
        QCOMPARE(p.scene()->selectedShapes(), QList<Base *>({shapes.at(1)}));
        QVERIFY(shapes.at(1)->graphicsItem()->isSelected());

        // A statistics row is no shape.
        view->selectRow(p.table->statisticRow(MeasureTable::Mean));
        // Choosing a statistics row also drops the selection made before it, or a Delete there
        // would hit a shape that is no longer marked in the table.
        QVERIFY(p.scene()->selectedShapes().isEmpty());

        // A shape clicked in the picture selects its row.
        GraphicsView *picture = p.page.graphicsView();
        // The point lies on the third line, which runs from x = 50 to 350 at y = 200; the other
        // two are 80 pixels or more away.
        QTest::mouseClick(picture->viewport(), Qt::LeftButton, Qt::NoModifier,
                          picture->mapFromScene(QPointF(200, 200)));
        QCOMPARE(p.scene()->selectedShapes(), QList<Base *>({shapes.at(2)}));
        QCOMPARE(p.selectedRows(), QList<int>({2}));

        // Delete in the table deletes the selected rows' shapes, undoably.
        view->setFocus();
        // Sent to the table and not to the picture; row 2 is still selected from the click above.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(p.scene()->itemList(), QList<Base *>({shapes.at(0), shapes.at(1)}));
        QCOMPARE(p.table->measurementRows(), 2);
        QCOMPARE(list(&p.page)->count(), 2);
        QVERIFY(p.page.isModified());
        p.page.undo();
        QCOMPARE(p.table->measurementRows(), 3);
        // Undo brings back the same object in its old row, not a copy, so pointers to it stay
        // valid across a deletion.
        QCOMPARE(p.table->shapeAt(2), shapes.at(2));

        // Several at once, and none.
        shapes.at(0)->graphicsItem()->setSelected(true);
        shapes.at(2)->graphicsItem()->setSelected(true);
        // Selecting shapes one by one adds up in the table as well.
        QCOMPARE(p.selectedRows(), QList<int>({0, 2}));
        p.scene()->clearSelection();
        QVERIFY(p.selectedRows().isEmpty());
    }

    void statisticsRows_data()
    {
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QStringList>("expected");  // count, mean, SD, min, max

        // The deviation divides by n - 1: the squares around 200 add up to 20000, half of that is
        // 10000, and its root is 100. Dividing by n would give 81.65.
        QTest::newRow("three") << QList<int>{100, 200, 300} << QStringList{"3", "200", "100", "100", "300"};
        // The squares around 15 add up to 50, divided by 1; the root is shown with six significant
        // digits.
        QTest::newRow("two") << QList<int>{10, 20} << QStringList{"2", "15", "7.07107", "10", "20"};
        // One value has no deviation.
        QTest::newRow("one") << QList<int>{150} << QStringList{"1", "150", "", "150", "150"};
        // Close values: no digits lost to cancellation.
        QTest::newRow("close") << QList<int>{301, 302, 303, 304} << QStringList{"4", "302.5", "1.29099", "301", "304"};
    }

    void statisticsRows()
    {
        QFETCH(QList<int>, lengths);
        QFETCH(QStringList, expected);
        ResultsPage p;
        // One level line per length, 30 pixels apart and all starting at x = 20. With whole pixels
        // at 100 % each measures exactly its length, and the longest ends at 324, inside the
        // picture.
        for (int i = 0; i < lengths.size(); ++i)
            drawLine(&p.page, QPointF(20, 20 + 30 * i), QPointF(20 + lengths.at(i), 20 + 30 * i));
        // A rectangle shows no length: it does not count in the length column.
        drawRect(&p.page, QPointF(30, 200), QPointF(90, 240));

        QStringList shown;
        // The order of the enum has to match the order of the expected list; StatisticCount is the
        // end and no statistic itself.
        for (int s = MeasureTable::Count; s < MeasureTable::StatisticCount; ++s)
            shown << p.statistic(MeasureTable::Statistic(s), "Len", "px");
        QCOMPARE(shown, expected);
        // Each column counts only the shapes that have a value in it: the rectangle alone here,
        // the lines not.
        QCOMPARE(p.statistic(MeasureTable::Count, "Wid", "px"), QString("1"));
        QCOMPARE(p.cell(p.table->statisticRow(MeasureTable::StandardDeviation), MeasureTable::TypeColumn),
                 QString("标准差"));

        // They follow an edit of the first line at once.
        dragOn(&p.page, QPointF(20 + lengths.at(0), 20), QPointF(20 + lengths.at(0) + 1000, 20));
        // The drag goes far beyond the picture and the end stops at its edge, x = 400. The line is
        // then 400 - 20 = 380 long, more than any length in the data, so it must be the new
        // maximum.
        const int longest = qMin(20 + lengths.at(0) + 1000, 400) - 20;
        QCOMPARE(p.statistic(MeasureTable::Maximum, "Len", "px"), QString::number(longest));
    }

    void followsTheLanguage()
    {
        ResultsPage p;
        drawLine(&p.page, QPointF(20, 20), QPointF(120, 20));
        QTranslator english;
        QVERIFY(english.load(":/language_en.qm"));
        QCoreApplication::installTranslator(&english);
        // The window takes up the new language through events, so the title is waited for; the
        // rest is read once it has changed.
        QTRY_COMPARE(p.window->windowTitle(), QString("Results"));
        QCOMPARE(p.window->exportButton()->text(), QString("Export CSV"));
        // Only the fixed headers are translated. The name and unit of a measured value read the
        // same in both languages.
        QCOMPARE(p.headers(), QStringList({"No.", "Type", "Name", "Len (px)"}));
        QCOMPARE(p.cell(0, MeasureTable::NameColumn), QString("Line"));
        QCOMPARE(p.cell(p.table->statisticRow(MeasureTable::StandardDeviation), MeasureTable::TypeColumn),
                 QString("SD"));
        QCoreApplication::removeTranslator(&english);
        QTRY_COMPARE(p.window->windowTitle(), QString("测量结果"));
        QCOMPARE(p.cell(0, MeasureTable::NameColumn), QString("直线"));
    }

    void csvFromTheTable()
    {
        ResultsPage p;
        drawLine(&p.page, QPointF(20, 20), QPointF(120, 20));
        // An upright line of 83 - 50 = 33 pixels, which together with the 100 gives a mean of
        // 66.5.
        drawLine(&p.page, QPointF(20, 50), QPointF(20, 83));
        drawRect(&p.page, QPointF(100, 100), QPointF(200, 150));
        p.page.measureScene()->settings()->setTool(ShapeLText);
        clickOn(&p.page, {QPointF(250, 200), QPointF(300, 250)});
        // A quote, a comma and a line break in one text: each would break a row if it were written
        // as it is.
        p.page.setLastText("pad \"A\", left\nrow 2");
        p.page.measureScene()->settings()->setTool(ShapeNone);

        // Given without a suffix; the export adds .csv, as the name read back below shows.
        p.answers.savePath = work.filePath("results");
        QTest::mouseClick(p.window->exportButton(), Qt::LeftButton);
        QVERIFY2(p.answers.told.isEmpty(), qPrintable(p.answers.told.join("\n")));
        // The byte order mark at the start of the file, by which spreadsheet programs recognise
        // UTF-8.
        const QByteArray bom("\xEF\xBB\xBF");
        // The calibration lines first, as in the page's export: none holds here.
        const QString expected = "Calibration,\"\"\num per pixel,\n\n"
                                 "No.,Type,Name,\"Len (px)\",\"Wid (px)\",\"Hei (px)\",\"CLen (px)\",\"Area (px²)\"\n"
                                 "1,Line,\"直线\",100,,,,\n"
                                 "2,Line,\"直线\",33,,,,\n"
                                 "3,Rect,\"矩形\",,100,50,300,5000\n"
                                 "4,LText,\"pad \"\"A\"\", left; row 2\",,,,,\n"
                                 ",Count,,2,1,1,1,1\n"
                                 ",Mean,,66.5,100,50,300,5000\n"
                                 ",SD,,47.37615433949868,,,,\n"
                                 ",Min,,33,100,50,300,5000\n"
                                 ",Max,,100,100,50,300,5000\n";
        // Headers and statistics are in English although the table is in Chinese. In the label
        // text quotes are doubled and the line break becomes "; ", so each record stays on one
        // line. The deviation of 100 and 33 is 67 / √2, written with all its digits where the
        // table shows six; columns with a single value leave it blank.
        QCOMPARE(QString::fromUtf8(readAll(work.filePath("results.csv"))), QString::fromUtf8(bom) + expected);
        QVERIFY(p.window->findChild<QLabel *>()->text().contains("results.csv"));

        // Cancelled: nothing written. A folder that is not there: told, nothing written.
        p.answers.savePath.clear();
        // An empty name counts as cancelled: the export returns false and says nothing. The single
        // message counted below, from the missing folder, confirms it.
        QVERIFY(!p.window->exportCsv());
        p.answers.savePath = work.filePath("missing/results.csv");
        QVERIFY(!p.window->exportCsv());
        QCOMPARE(p.answers.told.size(), 1);
        QVERIFY(p.answers.told.at(0).startsWith("提醒|导出失败"));
        QVERIFY(!QFile::exists(work.filePath("missing/results.csv")));

        // An empty table is not exported.
        p.page.delAllItem();
        // A path that could be written to, so the empty table is the only reason left to refuse.
        p.answers.savePath = work.filePath("empty.csv");
        QVERIFY(!p.window->exportCsv());
        QCOMPARE(p.answers.told.last(), QString("提醒|当前没有图元"));
        QVERIFY(!QFile::exists(work.filePath("empty.csv")));
    }

    void csvHoldsRecordsNotYetListed()
    {
        // A picture whose records are still coming: the file has all of them.
        ResultsPage p;
        QString error;
        const QString path = work.filePath("two.png");
        QVERIFY(writePicture(grey(QSize(400, 300)), path, 100, &error, "png", twoLines));
        QVERIFY2(p.page.loadImage(path, &error), qPrintable(error));
        // No event has been processed since loadImage(), so the records are read but not yet
        // listed. This is the state the test needs.
        QCOMPARE(p.table->measurementRows(), 0);
        p.answers.savePath = work.filePath("two.csv");
        // The export brings in the outstanding records before it writes, which is why the table
        // has both rows right afterwards.
        QVERIFY(p.window->exportCsv());
        QCOMPARE(p.table->measurementRows(), 2);
        const QStringList lines = QString::fromUtf8(readAll(p.answers.savePath)).split('\n');
        // Skips two calibration lines, the blank line and the header. Only lines are present, so
        // the length is the last column and no commas follow it.
        QCOMPARE(lines.mid(4, 2), QStringList({"1,Line,\"直线\",100", "2,Line,\"直线\",100"}));
    }
};
ZORVAT_TEST(TestResultsTable)
#include "tst_resultstable.moc"
