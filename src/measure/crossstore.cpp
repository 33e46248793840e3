/*
 * Converts crosshair line records to and from the text of one ini group, laid out as an array: a
 * "size" key and entries numbered from 1, such as "1/direct". Writing builds the whole group in
 * memory and swaps it into the file in one update. Reading expects hand-edited content: the number
 * of entries is limited before the loop, and a malformed value falls back to a default instead of
 * rejecting the file.
 */
#include "measure/crossstore.h"

#include "platform/defaultdirs.h"
#include "measure/drawproperties.h"
#include "settings/inifile.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {
const QLatin1String kGroup("corss");
const QLatin1String kVariantPrefix("@Variant(");

// A QPointF as QSettings stores it: the QDataStream form (stream version Qt 4.0)
// of its QVariant, type id then x and y as big-endian doubles.
constexpr quint32 kPointTypeId = 26;  // QMetaType::QPointF
// Four bytes of type id and two doubles of eight bytes each.
constexpr int kPointBytes = 20;

QString iniFromPoint(const QPointF &p)
{
    uchar b[kPointBytes];
    qToBigEndian(kPointTypeId, b);
    const double xy[] = {p.x(), p.y()};
    for (int i = 0; i < 2; ++i) {
        quint64 bits;
        // Copies the bit pattern, not the numeric value, so that the double can be put in
        // big-endian order; x lands at byte 4, y at byte 12.
        std::memcpy(&bits, &xy[i], sizeof bits);
        qToBigEndian(bits, b + 4 + 8 * i);
    }
    QString text = kVariantPrefix;
    // Each byte becomes one character from 0 to 0xFF, which iniToPoint() relies on when it counts
    // characters.
    for (uchar c : b)
        text += QChar(ushort(c));
    return text + QLatin1Char(')');
}

// A point stored as above; (0, 0) and false for anything else, including
// non-finite values.
QPointF iniToPoint(const QString &stored, bool *ok = nullptr)
{
    if (ok)
        *ok = false;
    if (!stored.startsWith(kVariantPrefix) || !stored.endsWith(QLatin1Char(')')))
        return QPointF();
    // The length cannot be negative: the prefix ends in "(", so a text that also ends in ")" is
    // longer than the prefix. The body is cut by position, so a data byte equal to ")" does no
    // harm.
    const QString body = stored.mid(kVariantPrefix.size(), stored.size() - kVariantPrefix.size() - 1);
    if (body.size() != kPointBytes)
        return QPointF();
    uchar b[kPointBytes];
    for (int i = 0; i < kPointBytes; ++i) {
        // A wider character would lose its high bits in the cast and pass for a different byte.
        if (body.at(i).unicode() > 0xFF)
            return QPointF();
        b[i] = uchar(body.at(i).unicode());
    }
    if (qFromBigEndian<quint32>(b) != kPointTypeId)
        return QPointF();
    double xy[2];
    for (int i = 0; i < 2; ++i) {
        const quint64 bits = qFromBigEndian<quint64>(b + 4 + 8 * i);
        std::memcpy(&xy[i], &bits, sizeof bits);
        if (!std::isfinite(xy[i]))
            return QPointF();
    }
    if (ok)
        *ok = true;
    return QPointF(xy[0], xy[1]);
}

int storedInt(const IniGroup &group, const QString &key)
{
    int v = 0;
    return iniToInt(group.value(key), &v) ? v : 0;
}

bool storedBool(const IniGroup &group, const QString &key)
{
    bool v = false;
    return iniToBool(group.value(key), &v) && v;
}
}  // namespace

QString crossFilePath()
{
    return configFilePath(QStringLiteral("corss.ini"));
}

QList<CrossLineRecord> readCrossLines(const QString &path)
{
    IniFile file;
    if (!readIniFile(path, &file))
        return {};
    const IniGroup group = file.value(kGroup);
    // A hand-edited "size" may be huge; no entry lies beyond the highest index present.
    int highest = 0;
    for (auto i = group.constBegin(); i != group.constEnd(); ++i) {
        const int slash = i.key().indexOf(QLatin1Char('/'));
        // "12/pos" counts as 12; "size" has no slash and is passed over, and an index that is not
        // a number counts as 0.
        if (slash > 0)
            highest = qMax(highest, i.key().left(slash).toInt());
    }
    // A size of 5000000 in a file whose last entry is 3 reads three lines. A negative size reads
    // none, as the loop then never starts.
    const int size = qMin(qMin(storedInt(group, QStringLiteral("size")), highest), maxCrossLines);
    QList<CrossLineRecord> records;
    for (int i = 1; i <= size; ++i) {
        const QString prefix = QString::number(i) + QLatin1Char('/');
        CrossLineRecord r;
        r.direct = storedInt(group, prefix + "direct");
        r.width = crossPenWidth(storedInt(group, prefix + "width"));
        r.color = iniToColor(group.value(prefix + "color"));
        r.pos = iniToPoint(group.value(prefix + "pos"));
        r.lock = storedBool(group, prefix + "lock");
        r.visible = storedBool(group, prefix + "visible");
        // Without a readable "relpos" this also sets hasRelative to false, and the line is placed
        // by `pos` instead.
        const QPointF relative = iniToPoint(group.value(prefix + "relpos"), &r.hasRelative);
        // A line lies within the picture.
        r.relative = QPointF(qBound(0.0, relative.x(), 1.0), qBound(0.0, relative.y(), 1.0));
        records.append(r);
    }
    return records;
}

bool writeCrossLines(const QList<CrossLineRecord> &records, QString *error, const QString &path)
{
    // Starting from an empty group drops the leftovers of a longer earlier array: after going from
    // five lines to three, entries 4 and 5 are gone.
    IniGroup group;
    for (int i = 0; i < records.size(); ++i) {
        const QString prefix = QString::number(i + 1) + QLatin1Char('/');
        const CrossLineRecord &r = records[i];
        group.insert(prefix + "direct", QString::number(r.direct));
        group.insert(prefix + "width", QString::number(r.width));
        group.insert(prefix + "color", iniFromColor(r.color));
        group.insert(prefix + "pos", iniFromPoint(r.pos));
        group.insert(prefix + "lock", r.lock ? QStringLiteral("true") : QStringLiteral("false"));
        group.insert(prefix + "visible", r.visible ? QStringLiteral("true") : QStringLiteral("false"));
        // Left out rather than written as (0, 0), which would read back as a real position in the
        // corner.
        if (r.hasRelative)
            group.insert(prefix + "relpos", iniFromPoint(r.relative));
    }
    group.insert(QStringLiteral("size"), QString::number(records.size()));
    // The whole array is replaced; other groups of the file stay.
    return updateIniFile(
        path, [&](IniFile &file) { file.insert(kGroup, group); }, error);
}
