/*
 * Scans each row inwards from both ends for a non-zero coverage byte and widens a running
 * rectangle by what it finds.
 */
#include "imaging/CoverageBounds.h"

#include <QtEndian>
#include <algorithm>

namespace pictavo {

QRect coverageBounds(const QImage &image, QRect within) {
    const bool plane =
        image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Alpha8;
    const int bpp = plane ? 1 : 4;
    // A little-endian ARGB32 word keeps its alpha in the last byte, offset 3.
    const int alpha = plane ? 0 : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0);
    within = within.isNull() ? image.rect() : within.intersected(image.rect());
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const uchar *row = image.constScanLine(y) + alpha;
        int first = within.left();
        while (first <= within.right() && row[bpp * first] == 0)
            ++first;
        if (first > within.right())
            continue;
        // This scan needs no bounds check: it stops at `first` at the latest, which is known to be
        // covered.
        int last = within.right();
        while (row[bpp * last] == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // bottom is still −1 only if no row had coverage.
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace pictavo
