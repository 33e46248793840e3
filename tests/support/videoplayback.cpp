#include "videoplayback.h"

#include <QProcess>
#include <QStringList>

Playback playVideo(const QString &path)
{
    Playback p;
    QProcess player;
    player.start(QStringLiteral(ZORVAT_VIDEO_FRAMES), {path});
    if (!player.waitForFinished(120000) || player.exitStatus() != QProcess::NormalExit || player.exitCode() != 0)
        return p;
    const QStringList fields = QString::fromLatin1(player.readAllStandardOutput()).split(' ');
    if (fields.size() != 4)
        return p;
    p.frames = fields[0].toInt();
    p.size = QSize(fields[1].toInt(), fields[2].toInt());
    p.fps = fields[3].toDouble();
    return p;
}
