#pragma once

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace pictavo::term::test {

// How far a GPU frame is from the painter's: the largest difference of any colour channel, in
// 1/255 steps, and how many pixels differ at all.
struct FrameDifference {
    int worst = 0;
    int differing = 0;
};

// Also saves both frames as "<name>-painter.png" and "<name>-gl.png" into $PICTAVO_PNG_DIR when
// it is set, to be looked at side by side.
inline FrameDifference compareFrames(const QImage &expected, const QImage &actual,
                                     const QString &name) {
    if (const QByteArray dir = qgetenv("PICTAVO_PNG_DIR"); !dir.isEmpty()) {
        expected.save(QString::fromUtf8(dir) + "/" + name + "-painter.png");
        actual.save(QString::fromUtf8(dir) + "/" + name + "-gl.png");
    }
    FrameDifference result;
    if (expected.size() != actual.size())
        return {255, expected.width() * expected.height()};
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                    std::abs(qBlue(a) - qBlue(e))});
            result.worst = std::max(result.worst, d);
            result.differing += d != 0;
        }
    return result;
}

} // namespace pictavo::term::test
