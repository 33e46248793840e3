/*
 * Takes a suffix from a dialog filter and appends it to paths lacking an accepted one, judging by
 * the text alone.
 */
#include "page/savenames.h"

#include <QImageWriter>
#include <QRegularExpression>

QString filterSuffix(const QString &filter)
{
    // "*.*" does not match, and the empty result makes withDefaultSuffix() return the path
    // unchanged.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString withDefaultSuffix(const QString &path, const QString &suffix, const QStringList &accepted)
{
    if (path.isEmpty() || suffix.isEmpty())
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    QString base = path;
    // "shot." has no suffix either; no doubled dot.
    while (base.endsWith(QLatin1Char('.')) && base.size() > slash + 2)
        base.chop(1);
    const QString name = base.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no suffix: ".shot" becomes ".shot.png". Only this side is lowered, so
    // `accepted` must hold lower case.
    const QString own = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    if (!own.isEmpty() && (accepted.isEmpty() || accepted.contains(own)))
        return base;
    return base + QLatin1Char('.') + suffix;
}

QStringList pictureSuffixes()
{
    QStringList list;
    // The formats depend on the Qt image plugins present at run time.
    for (const QByteArray &format : QImageWriter::supportedImageFormats())
        list << QString::fromLatin1(format).toLower();
    return list;
}
