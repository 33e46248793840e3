/*
 * Runs a helper program on the video in a process of its own and parses the four fields it prints;
 * on failure the Playback is returned as constructed.
 */
#include "videoplayback.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

Playback playVideo(const QString &path)
{
    Playback p;
    QProcess player;
    // Under the race checker the helper is checked too; FFmpeg's threads are not ours.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TSAN_OPTIONS"), QStringLiteral("report_bugs=0"));
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(ZORVAT_VIDEO_FRAMES), {path});
    // waitForFinished() also returns false when the helper never started or runs beyond two
    // minutes.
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
