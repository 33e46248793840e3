/*
 * Presents the page's listed shapes as a table model, with one row per shape, a column per
 * quantity and unit in use, and statistic rows below, and writes the same content as CSV. Scene
 * signals lead to small row and cell updates, or to a rebuild when table and list disagree.
 * Quantities have permanent keys, while columns come and go with the number of rows using them.
 * Throughout, a row in the table must have a column for each of its keys: users are added before a
 * row enters and dropped after it leaves.
 */
#include "page/measuretable.h"

#include "measure/base.h"
#include "measure/graphicstext.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "measure/shapes.h"

#include <QCoreApplication>
#include <QFont>
#include <QTimer>
#include <algorithm>
#include <cmath>

// Reads the values from the label's records, so a shape without a label gives an empty list and a
// record for which the label shows no value is left out.
QList<CsvValue> measuredValues(const Base *shape)
{
    QList<CsvValue> values;
    const GraphicsText *label = shape->textItem();
    if (!label)
        return values;
    for (const LabelRecord &r : label->recordList()) {
        CsvValue v;
        if (!label->shownValue(r, &v.value, &v.unit))
            continue;
        // The name is the part before the first equals sign: "R1 = %1" gives "R1". Without one no
        // name is set, and rowFor() puts "Value" in its place.
        if (r.format.contains(QLatin1Char('=')))
            v.name = r.format.section(QLatin1Char('='), 0, 0).trimmed();
        values.append(v);
    }
    return values;
}

namespace {
// Columns in the order the labels mostly list them; others follow by name.
int nameRank(const QString &name)
{
    static const QStringList order = {
        "Len",   "Dis",   "Ang", "Wid",   "Hei",   "R",  "CLen",  "Area",  "R1",
        "CLen1", "Area1", "R2",  "CLen2", "Area2", "R3", "CLen3", "Area3",
    };
    // An unknown name ranks behind the whole list, and all unknown names rank equal, which leaves
    // their order to the name comparison in columnBefore().
    const int i = order.indexOf(name);
    return i < 0 ? order.size() : i;
}
}  // namespace

MeasureTable::MeasureTable(MainScene *theScene, QObject *parent) : QAbstractTableModel(parent), scene(theScene)
{
    // The rows are the side list's: shapes join when it lists them, restored
    // ones a slice at a time.
    connect(scene, &MainScene::itemInsert, this, [this](Base *b) {
        // Shapes being restored are taken from the scene's list by listRestored() instead.
        if (scene->recordRestore()->isActive())
            return;
        // Told just before the shape joins the end of the list.
        if (rows.size() == scene->itemList().size())
            insertShape(rows.size(), b);
        else
            scheduleRebuild();
    });
    connect(scene, &MainScene::itemUpdate, this, &MeasureTable::updateShape);
    connect(scene, &MainScene::shapeRemoved, this, [this](int i) {
        if (i >= 0 && i < rows.size())
            removeShape(i);
    });
    connect(scene, &MainScene::shapeInserted, this, [this](int i, Base *b) {
        if (i >= 0 && i <= rows.size())
            insertShape(i, b);
    });
    connect(scene, &MainScene::restoreProgress, this, &MeasureTable::listRestored);
    connect(scene, &MainScene::restoreFinished, this, &MeasureTable::listRestored);
    connect(scene, &MainScene::shapesCleared, this, &MeasureTable::rebuild);
    rebuild();
}

int MeasureTable::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent has no rows. The statistics follow directly after
    // the shapes.
    return parent.isValid() ? 0 : rows.size() + StatisticCount;
}

int MeasureTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FixedColumns + columnKeys.size();
}

Base *MeasureTable::shapeAt(int row) const
{
    if (!scene || row < 0 || row >= rows.size())
        return nullptr;
    const QList<Base *> &listed = scene->itemList();
    // The list may already have changed while a rebuild is pending. A row is answered only where
    // both sides name the same shape, and statistic rows give null.
    return row < listed.size() && listed.at(row) == rows.at(row).shape ? listed.at(row) : nullptr;
}

int MeasureTable::rowOf(const Base *shape) const
{
    if (!scene || !shape)
        return -1;
    const int i = scene->indexOf(const_cast<Base *>(shape));
    return i >= 0 && i < rows.size() && rows.at(i).shape == shape ? i : -1;
}

int MeasureTable::columnOf(const QString &name, const QString &unit) const
{
    // Two lookups, from name and unit to the key and from the key to its column. A missing key
    // passes on as -1, which has no column either; a known key whose column is gone also ends as
    // -1.
    const int key = keys.value(name + QLatin1Char('\n') + unit, -1);
    const int c = keyColumns.value(key, -1);
    return c < 0 ? -1 : FixedColumns + c;
}

QString MeasureTable::rowName(const Row &row) const
{
    // A text label is named by its text; a measurement by its tool.
    if (row.kind && row.kind->freeText)
        return row.text;
    return row.kind ? QCoreApplication::translate("MeasureStatus", row.kind->toolName) : QString();
}

QString MeasureTable::statisticName(Statistic s)
{
    switch (s) {
    case Count: return tr("计数");
    case Mean: return tr("平均值");
    case StandardDeviation: return tr("标准差");
    case Minimum: return tr("最小值");
    case Maximum: return tr("最大值");
    default: return QString();
    }
}

const char *MeasureTable::statisticCsvName(Statistic s)
{
    // Must stay in the order of Statistic, which is used as the index.
    static const char *const names[] = {"Count", "Mean", "SD", "Min", "Max"};
    return s >= 0 && s < StatisticCount ? names[s] : "";
}

QString MeasureTable::valueHeader(int c) const
{
    const int key = columnKeys.at(c);
    return QStringLiteral("%1 (%2)").arg(keyNames.at(key), keyUnits.at(key));
}

QVariant MeasureTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const int r = index.row();
    const int c = index.column();
    const bool statistic = r >= rows.size();
    if (role == Qt::TextAlignmentRole)
        return c == NumberColumn || c >= FixedColumns ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                      : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::FontRole && statistic) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole && role != ValueRole)
        return QVariant();

    QVariant value;
    if (statistic) {
        // With 3 shapes, row 3 is the count and row 4 the mean.
        const auto s = Statistic(r - rows.size());
        if (c < FixedColumns)
            return c == TypeColumn && role == Qt::DisplayRole ? statisticName(s) : QVariant();
        const Summary &sum = summary(c - FixedColumns);
        if (s == Count)
            return role == ValueRole ? QVariant(sum.count) : QVariant(QString::number(sum.count));
        // A deviation needs two values; there is nothing to say of none.
        if (sum.count == 0 || (s == StandardDeviation && sum.count < 2))
            return QVariant();
        // In the order of Statistic. The first entry only fills the place of the count, which has
        // returned above.
        const double v[] = {0, sum.mean, sum.deviation, sum.minimum, sum.maximum};
        value = v[s];
    } else {
        const Row &row = rows.at(r);
        switch (c) {
        case NumberColumn: return role == ValueRole ? QVariant(r + 1) : QVariant(QString::number(r + 1));
        case TypeColumn:
            return role == Qt::DisplayRole && row.kind ? QVariant(QString::fromLatin1(row.kind->name)) : QVariant();
        case NameColumn: return role == Qt::DisplayRole ? QVariant(rowName(row)) : QVariant();
        default: break;
        }
        const int key = columnKeys.at(c - FixedColumns);
        // rowFor() gives each value of a row its own key, so at most one entry matches. A shape
        // without this quantity leaves the value invalid and the cell blank.
        for (const auto &v : row.values) {
            if (v.first == key)
                value = v.second;
        }
        if (!value.isValid())
            return QVariant();
    }
    // As the label writes it: six significant digits.
    return role == ValueRole ? value : QVariant(QStringLiteral("%1").arg(value.toDouble()));
}

QVariant MeasureTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section < rows.size() ? QVariant(section + 1) : QVariant(QString());
    switch (section) {
    case NumberColumn: return tr("编号");
    case TypeColumn: return tr("类型");
    case NameColumn: return tr("名称");
    default: break;
    }
    const int c = section - FixedColumns;
    return c >= 0 && c < columnKeys.size() ? QVariant(valueHeader(c)) : QVariant();
}

// Returns the key of a name and unit, creating it on first use. A key is an index into keyNames,
// keyUnits and keyUsers and is never withdrawn, so stored rows stay right when columns move. The
// line break keeps name and unit apart in the lookup text.
int MeasureTable::keyOf(const QString &name, const QString &unit)
{
    const QString id = name + QLatin1Char('\n') + unit;
    auto it = keys.constFind(id);
    if (it != keys.constEnd())
        return it.value();
    const int key = keyNames.size();
    keyNames << name;
    keyUnits << unit;
    keyUsers << 0;
    keys.insert(id, key);
    return key;
}

MeasureTable::Row MeasureTable::rowFor(const Base *shape)
{
    Row row;
    row.shape = shape;
    row.kind = &shape->shapeKind();
    if (row.kind->freeText)
        row.text = shape->plainText();
    for (const CsvValue &v : measuredValues(shape)) {
        QString name = v.name.isEmpty() ? QStringLiteral("Value") : v.name;
        // Two lines of one label with one name keep both values.
        int key = keyOf(name, v.unit);
        // Three lines named "R" in one unit become "R", "R 2" and "R 3". The loop tries numbers
        // until the row has no value under that key; a key that is only tried gets no column.
        for (int n = 2;
             std::any_of(row.values.cbegin(), row.values.cend(), [key](const auto &p) { return p.first == key; }); ++n)
            key = keyOf(QStringLiteral("%1 %2").arg(name).arg(n), v.unit);
        row.values.append({key, v.value});
    }
    return row;
}

// Orders by rank, then name, then unit, so "Len (mm)" stands before "Len (um)". addUsers()
// searches columnKeys by this order, so the columns must be kept sorted by it.
bool MeasureTable::columnBefore(int a, int b) const
{
    const int ra = nameRank(keyNames.at(a));
    const int rb = nameRank(keyNames.at(b));
    if (ra != rb)
        return ra < rb;
    if (keyNames.at(a) != keyNames.at(b))
        return keyNames.at(a) < keyNames.at(b);
    return keyUnits.at(a) < keyUnits.at(b);
}

void MeasureTable::addUsers(const Row &row)
{
    for (const auto &v : row.values) {
        // Counts the row in any case; only a count that was 0 goes on to make a column.
        if (keyUsers[v.first]++ > 0)
            continue;
        // A quantity no row showed: its column goes where the order puts it.
        const auto at = std::lower_bound(columnKeys.begin(), columnKeys.end(), v.first,
                                         [this](int a, int b) { return columnBefore(a, b); });
        const int c = int(at - columnKeys.begin());
        if (!resetting)
            beginInsertColumns(QModelIndex(), FixedColumns + c, FixedColumns + c);
        columnKeys.insert(c, v.first);
        // The new column pushes those behind it one to the right, so their places are entered
        // again.
        for (int i = c; i < columnKeys.size(); ++i)
            keyColumns.insert(columnKeys.at(i), i);
        // Cleared before the insertion is announced: a view may ask for statistics at once, and
        // the old summaries have no entry for the new column.
        summariesValid = false;
        if (!resetting)
            endInsertColumns();
    }
}

void MeasureTable::dropUsers(const Row &row)
{
    for (const auto &v : row.values) {
        // The column stays while another row still uses the quantity.
        if (--keyUsers[v.first] > 0)
            continue;
        // The last row showing it is gone (or shows it in another unit now).
        const int c = keyColumns.take(v.first);
        if (!resetting)
            beginRemoveColumns(QModelIndex(), FixedColumns + c, FixedColumns + c);
        columnKeys.remove(c);
        for (int i = c; i < columnKeys.size(); ++i)
            keyColumns.insert(columnKeys.at(i), i);
        summariesValid = false;
        if (!resetting)
            endRemoveColumns();
    }
}

void MeasureTable::insertShape(int index, Base *shape)
{
    Row row = rowFor(shape);
    // The columns must exist before the row is in the table, as summary() looks up a column for
    // each value it finds.
    addUsers(row);
    beginInsertRows(QModelIndex(), index, index);
    rows.insert(index, row);
    endInsertRows();
    // Rows after it are numbered one more.
    if (index + 1 < rows.size())
        emit dataChanged(this->index(index + 1, NumberColumn), this->index(rows.size() - 1, NumberColumn));
    statisticsChanged();
}

void MeasureTable::removeShape(int index)
{
    beginRemoveRows(QModelIndex(), index, index);
    // The row leaves before its users are dropped, so no remaining row refers to a column that
    // disappears.
    const Row row = rows.takeAt(index);
    endRemoveRows();
    dropUsers(row);
    if (index < rows.size())
        emit dataChanged(this->index(index, NumberColumn), this->index(rows.size() - 1, NumberColumn));
    statisticsChanged();
}

void MeasureTable::updateShape(Base *shape)
{
    if (!scene)
        return;
    const int i = scene->indexOf(shape);
    // The shape being drawn, or one a restore lists with its next slice.
    if (i < 0 || i >= rows.size())
        return;
    if (rows.at(i).shape != shape) {
        // List and table are out of step here, and patching one row would not bring the others
        // back in line.
        scheduleRebuild();
        return;
    }
    Row row = rowFor(shape);
    // Updates that change nothing shown end here, without a signal.
    if (row == rows.at(i))
        return;
    if (sameQuantities(row, rows.at(i))) {
        // Only the cells that changed, and their statistics: a view repaints
        // all it shows for a range of cells, but a single cell alone.
        const Row &old = rows.at(i);
        QVector<int> changed;
        for (int k = 0; k < row.values.size(); ++k) {
            if (row.values.at(k).second != old.values.at(k).second)
                changed << FixedColumns + keyColumns.value(row.values.at(k).first);
        }
        if (row.text != old.text)
            changed << NameColumn;
        rows[i] = row;
        summariesValid = false;
        for (int c : qAsConst(changed)) {
            cellChanged(i, c);
            // The column test in the loop condition keeps a changed text from touching the
            // statistics; a changed value also announces each statistic below it.
            for (int r = statisticRow(Count); c >= FixedColumns && r < rowCount(); ++r)
                cellChanged(r, c);
        }
        return;
    }
    // New columns first, so that every row always has its columns.
    addUsers(row);
    // After the swap, row holds the old content, whose users can now go. Adding first also keeps a
    // column shared by old and new content from being removed and made again.
    std::swap(rows[i], row);
    dropUsers(row);
    emit dataChanged(index(i, 0), index(i, columnCount() - 1));
    statisticsChanged();
}

// Compares keys by position, so equal quantities in another order count as different. A new unit
// means a new key, which sends updateShape() down the path that changes columns.
bool MeasureTable::sameQuantities(const Row &a, const Row &b)
{
    if (a.values.size() != b.values.size())
        return false;
    for (int k = 0; k < a.values.size(); ++k) {
        if (a.values.at(k).first != b.values.at(k).first)
            return false;
    }
    return true;
}

void MeasureTable::cellChanged(int row, int column)
{
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

void MeasureTable::listRestored()
{
    if (!scene)
        return;
    const QList<Base *> &listed = scene->itemList();
    // Rows already taken are not read again: with 20 rows and 50 listed shapes, only 20 to 49 are
    // added. A call that finds nothing new does nothing.
    if (listed.size() <= rows.size())
        return;
    QVector<Row> added;
    for (int i = rows.size(); i < listed.size(); ++i) {
        added.append(rowFor(listed.at(i)));
        addUsers(added.last());
    }
    beginInsertRows(QModelIndex(), rows.size(), rows.size() + added.size() - 1);
    rows += added;
    endInsertRows();
    statisticsChanged();
}

void MeasureTable::rebuild()
{
    rebuildPending = false;
    beginResetModel();
    // Keeps addUsers() from announcing columns one by one, since the model reset already covers
    // them.
    resetting = true;
    rows.clear();
    columnKeys.clear();
    keyColumns.clear();
    // Only the counts start over. Names, units and keys stay, so a quantity gets its former key
    // again.
    keyUsers.fill(0);
    if (scene) {
        // During a restore, only what the side list shows so far.
        const QList<Base *> &listed = scene->itemList();
        for (Base *b : listed) {
            rows.append(rowFor(b));
            addUsers(rows.last());
        }
    }
    resetting = false;
    summariesValid = false;
    endResetModel();
}

void MeasureTable::scheduleRebuild()
{
    // Several requests before the event loop runs again share one rebuild, which clears the flag
    // as it starts.
    if (rebuildPending)
        return;
    rebuildPending = true;
    QTimer::singleShot(0, this, &MeasureTable::rebuild);
}

void MeasureTable::statisticsChanged()
{
    summariesValid = false;
    emit dataChanged(index(rows.size(), 0), index(rowCount() - 1, columnCount() - 1));
}

const MeasureTable::Summary &MeasureTable::summary(int c) const
{
    // Worked out for all columns at once, and only when a value is asked for after a change. For
    // 2, 4 and 6 the mean is 4, the squared deviations add up to 8, and the root of 8 / 2 gives a
    // deviation of 2.
    if (!summariesValid) {
        summaries.fill(Summary(), columnKeys.size());
        for (const Row &row : rows) {
            for (const auto &v : row.values) {
                // A key without a column would be given column 0 here and spoil its figures, hence
                // the order in which rows and users change.
                Summary &s = summaries[keyColumns.value(v.first)];
                // The first value sets both limits, whatever the summary started with.
                if (s.count == 0 || v.second < s.minimum)
                    s.minimum = v.second;
                if (s.count == 0 || v.second > s.maximum)
                    s.maximum = v.second;
                ++s.count;
                s.mean += v.second;
            }
        }
        for (Summary &s : summaries) {
            if (s.count > 0)
                s.mean /= s.count;
        }
        // Deviations from the mean, not sums of squares: no digits lost to cancellation.
        for (const Row &row : rows) {
            for (const auto &v : row.values) {
                Summary &s = summaries[keyColumns.value(v.first)];
                s.deviation += (v.second - s.mean) * (v.second - s.mean);
            }
        }
        // The sample standard deviation, as spreadsheets' STDEV and ImageJ give it.
        for (Summary &s : summaries)
            s.deviation = s.count > 1 ? std::sqrt(s.deviation / (s.count - 1)) : 0;
        summariesValid = true;
    }
    return summaries.at(c);
}

QString MeasureTable::csvText() const
{
    QStringList header = {QStringLiteral("No."), QStringLiteral("Type"), QStringLiteral("Name")};
    for (int c = 0; c < columnKeys.size(); ++c)
        header << csvField(valueHeader(c));
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (int r = 0; r < rowCount(); ++r) {
        const bool statistic = r >= rows.size();
        QStringList line;
        if (statistic) {
            // Statistic rows carry their fixed English name in the type column and leave number
            // and name empty, so they can be told from shapes.
            line << QString() << QString::fromLatin1(statisticCsvName(Statistic(r - rows.size()))) << QString();
        } else {
            line << QString::number(r + 1) << QString::fromLatin1(rows.at(r).kind->name)
                 << csvField(rowName(rows.at(r)));
        }
        for (int c = FixedColumns; c < columnCount(); ++c) {
            // ValueRole gives the full value, not the six digits on display. The count arrives as
            // an integer and is written as it is.
            const QVariant v = data(index(r, c), ValueRole);
            line << (!v.isValid() ? QString() : v.type() == QVariant::Int ? v.toString() : csvNumber(v.toDouble()));
        }
        text += line.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

QString csvCalibrationOf(const MainScene &scene)
{
    const MeasureSettings *measuring = scene.settings();
    // A refused calibration is treated like none: the name is still passed on, but the scale is 0.
    const bool holds = measuring->isCalibrated() && !scene.calibrationRefused();
    return csvCalibrationLines(measuring->calibrationName(), holds ? scene.calibration() : 0.0);
}

bool MeasureTable::writeCsv(const QString &path, QString *error) const
{
    // The calibration lines come first, and without a scene they are made from an empty name and a
    // scale of 0.
    return writeCsvText(path, (scene ? csvCalibrationOf(*scene) : csvCalibrationLines(QString(), 0)) + csvText(),
                        error);
}

void MeasureTable::retranslate()
{
    // Only the fixed headers are translated; quantity headers consist of name and unit. In the
    // cells, the type column holds the statistics' names and the name column the tools' names,
    // both translated when they are asked for.
    emit headerDataChanged(Qt::Horizontal, 0, FixedColumns - 1);
    emit dataChanged(index(0, TypeColumn), index(rowCount() - 1, NameColumn));
}
