#pragma once

#include "video/playback/VideoTrack.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <filesystem>
#include <memory>

// Video tracks over real files, and the colour movie the track and export tests read.
namespace pictavo::test {

// Which of the colour movie's seconds a frame shows: 0 red … 5 magenta; -1 none.
inline int colourIndex(const QImage &frame) {
    const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    const QColor palette[] = {Qt::red,    QColor(0, 255, 0), Qt::blue,
                              Qt::yellow, Qt::cyan,          Qt::magenta};
    int best = -1, bestDistance = 3 * 60 * 60;
    for (int i = 0; i < 6; ++i) {
        const int dr = c.red() - palette[i].red(), dg = c.green() - palette[i].green(),
                  db = c.blue() - palette[i].blue();
        if (dr * dr + dg * dg + db * db < bestDistance) {
            bestDistance = dr * dr + dg * dg + db * db;
            best = i;
        }
    }
    return best;
}

inline std::unique_ptr<VideoTrack> readyTrack(const std::filesystem::path &file) {
    auto track = std::make_unique<VideoTrack>(file);
    bool framed = false;
    track->onFrame = [&framed](double, double, std::optional<QImage>) { framed = true; };
    QElapsedTimer clock;
    clock.start();
    while (!(track->isReady() && framed) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    track->onFrame = nullptr;
    return track;
}

} // namespace pictavo::test
