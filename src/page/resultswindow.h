#pragma once
// The results table of one page, in a window of its own: selecting rows selects
// their shapes in the picture and scrolls to them, selecting shapes selects
// their rows; "导出 CSV" writes the table as it stands.
#include <QPointer>
#include <QWidget>

class MainScene;
class MeasureTable;
class QGraphicsView;
class QLabel;
class QPushButton;
class QTableView;
class UserAnswers;

class ResultsWindow : public QWidget
{
    Q_OBJECT
public:
    // `pageView` shows the scene; the window goes with `parent`, the page.
    ResultsWindow(MainScene *scene, QGraphicsView *pageView, QWidget *parent);

    // Who asks for the file name and tells a failure (the main window).
    void setAnswers(UserAnswers *theAnswers) { answers = theAnswers; }
    MeasureTable *table() const { return model; }
    QTableView *tableView() const { return view; }
    QPushButton *exportButton() const { return exportCsvButton; }
    // The table to a CSV file asked for; true when it was written.
    bool exportCsv();

signals:
    // The page lists every record it still holds back, so that the file has all of them.
    void aboutToExport();

protected:
    void changeEvent(QEvent *event) override;

private:
    void followScene();
    void followTable();
    void retranslate();

    QPointer<MainScene> scene;
    QPointer<QGraphicsView> pageView;
    UserAnswers *answers = nullptr;
    MeasureTable *model;
    QTableView *view;
    QPushButton *exportCsvButton;
    QLabel *notice;
    // One side follows the other; its own change must not come back.
    bool following = false;
};
