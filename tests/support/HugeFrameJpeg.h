#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// A photo no camera makes: a progressive JPEG of about a kilobyte whose frame header declares
// 16973x65184 pixels. Its scans hold a small picture, but a decoder sizes its work by the
// header: decoded, even at a small scale, it takes gigabytes and seconds.
class HugeFrameJpeg {
public:
    static constexpr int width = 16973;
    static constexpr int height = 65184;

    static QByteArray bytes();
    static bool write(const QString &path);
};
