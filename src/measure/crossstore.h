#pragma once
// The crosshair grid's lines in "./corss.ini" (working directory), array "corss".
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

struct CrossLineRecord {
    int direct = 0;  // 2 horizontal, 1 vertical
    int width = 0;   // pen width
    QColor color;    // pen colour
    QPointF pos;     // position divided by the scene's display ratio
    bool lock = false;
    bool visible = false;
    // Position as a fraction of the picture's width and height ("relpos"). The
    // display ratio is only that of the last resize, so `pos` alone puts a line
    // elsewhere after a resize and a restart; files without it still read.
    QPointF relative;
    bool hasRelative = false;
};

QString crossFilePath();

// The dialog makes at most 20 + 20 lines; a file with more than this is not ours
// and only its first lines are read.
constexpr int maxCrossLines = 1000;

// Missing keys read as 0, false, (0, 0) or an invalid colour; an unreadable file
// gives no lines. Widths are kept to what the dialogs offer, positions finite.
QList<CrossLineRecord> readCrossLines(const QString &path = crossFilePath());
// Replaces the whole array; the previous file survives a failed write.
bool writeCrossLines(const QList<CrossLineRecord> &records, QString *error = nullptr,
                     const QString &path = crossFilePath());
