#pragma once
// What a player finds in a video file: every frame decoded (by the videoframes
// helper, in a process of its own).
#include <QSize>
#include <QString>

struct Playback {
    int frames = 0;  // 0 as well when the file does not open
    QSize size;      // of the last frame
    double fps = 0;
};

Playback playVideo(const QString &path);
