#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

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

// Pixels (device) whose colour differs between two images of the same size, as a bounding box;
// the last column, which the grid covers only in part, is left out.
inline QRect differingArea(const QImage &a, const QImage &b) {
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x + 1 < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

// Whether `changed` differs from `plain` at all, and only within the `width` cells from cell
// `column` (cells `cellWidthPx` device pixels wide), give or take a pixel of antialiasing.
inline ::testing::AssertionResult differsOnlyInCells(const QImage &changed, const QImage &plain,
                                                     int column, int width, double cellWidthPx) {
    const QRect area = differingArea(changed, plain);
    if (area.isEmpty())
        return ::testing::AssertionFailure() << "the images do not differ";
    const int left = int(std::floor(column * cellWidthPx)) - 1;
    const int right = int(std::ceil((column + width) * cellWidthPx)) + 1;
    if (area.left() < left || area.right() > right)
        return ::testing::AssertionFailure() << "pixels " << area.left() << " to " << area.right()
                                             << " differ, outside " << left << " to " << right;
    return ::testing::AssertionSuccess();
}

} // namespace pictavo::term::test
