#pragma once
// The results of one page as a table: a row per listed measurement with its
// number, type, name and every value its label shows, one column per quantity
// and unit, then the count, mean, standard deviation, minimum and maximum of
// each column. It follows the scene's change signals one row at a time, so an
// edit on a page of hundreds of shapes costs one row.
#include "imaging/pictureio.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVector>

class Base;
class MainScene;
struct ShapeKind;

// The values the label of `shape` shows, named as on the label ("Len") with the
// unit it shows them in ("um", "um²", "°"); lines that show nothing are left out.
QList<CsvValue> measuredValues(const Base *shape);

// The CSV's first lines: the calibration the scene's results were computed with.
QString csvCalibrationOf(const MainScene &scene);

class MeasureTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Statistic { Count, Mean, StandardDeviation, Minimum, Maximum, StatisticCount };
    enum FixedColumn { NumberColumn, TypeColumn, NameColumn, FixedColumns };
    // A cell's value as a number: a double, the count an int; none for empty cells.
    static constexpr int ValueRole = Qt::UserRole;

    explicit MeasureTable(MainScene *scene, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rows before the statistics: one per listed shape, in list order.
    int measurementRows() const { return rows.size(); }
    int statisticRow(Statistic s) const { return rows.size() + s; }
    // The shape of a measurement row; null for the statistics.
    Base *shapeAt(int row) const;
    int rowOf(const Base *shape) const;
    // The column of a quantity ("Len", "um"); -1 when no row shows it.
    int columnOf(const QString &name, const QString &unit) const;

    // The rows and columns shown, as CSV lines: numbers in full precision.
    QString csvText() const;
    bool writeCsv(const QString &path, QString *error) const;

    // Headers, tool names and statistic names in the current language.
    void retranslate();

private:
    struct Row {
        const Base *shape = nullptr;  // compared only; read through the scene's list
        const ShapeKind *kind = nullptr;
        QString text;                        // a text label's own text
        QVector<QPair<int, double>> values;  // quantity key, value
        bool operator==(const Row &o) const { return shape == o.shape && text == o.text && values == o.values; }
    };
    struct Summary {
        int count = 0;
        double mean = 0, deviation = 0, minimum = 0, maximum = 0;
    };

    Row rowFor(const Base *shape);
    int keyOf(const QString &name, const QString &unit);
    bool columnBefore(int a, int b) const;
    void addUsers(const Row &row);
    void dropUsers(const Row &row);
    void insertShape(int index, Base *shape);
    void removeShape(int index);
    void updateShape(Base *shape);
    static bool sameQuantities(const Row &a, const Row &b);
    void cellChanged(int row, int column);
    // Rows for the shapes a restore listed since the last slice.
    void listRestored();
    // Everything anew from the scene's list, for a list that changed unannounced.
    void rebuild();
    void scheduleRebuild();
    void statisticsChanged();
    const Summary &summary(int valueColumn) const;
    QString valueHeader(int valueColumn) const;
    QString rowName(const Row &row) const;
    static QString statisticName(Statistic s);
    static const char *statisticCsvName(Statistic s);

    QPointer<MainScene> scene;
    QVector<Row> rows;
    // Quantities by key: name, unit, the rows showing it.
    QStringList keyNames;
    QStringList keyUnits;
    QVector<int> keyUsers;
    QHash<QString, int> keys;
    // Keys of the value columns in their order, and the column of each key.
    QVector<int> columnKeys;
    QHash<int, int> keyColumns;
    bool resetting = false;
    bool rebuildPending = false;
    // Statistics are computed when asked for after a change, once for all columns.
    mutable bool summariesValid = false;
    mutable QVector<Summary> summaries;
};
