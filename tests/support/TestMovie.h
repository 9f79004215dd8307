#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

namespace pictavo::test {

// Writes a movie of `seconds` made by ffmpeg to `path`: the moving test pattern at `size` and
// 25 fps with a 440 Hz tone. False when ffmpeg is missing or fails.
inline bool makeTestMovie(const QString &path, double seconds, QSize size = QSize(160, 90)) {
    const QString pattern = QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(seconds);
    QProcess p;
    p.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", pattern, "-f", "lavfi",
                       "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                       "-pix_fmt", "yuv420p", "-shortest", path});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace pictavo::test
