#pragma once

#include <QImage>
#include <QPoint>
#include <vector>

namespace pictavo {

// One copy of a piece of image: moved by `offset` whole pixels and faded by `alpha`, each byte v
// becoming the compositor's rounded product (t + (t >> 8) + 128) >> 8 with t = v · alpha (alpha
// 0 … 255, the way Qt's raster engine scales a source by a constant alpha); alpha 256 keeps the
// bytes as they are.
struct FadedCopy {
    QPoint offset;
    int alpha = 256;
};

// Raises every byte of `into` to the byte each copy of `piece`, placed at `at` + its offset, puts
// on it: the channel-wise maximum of `into` and all the copies, alpha included. `piece` and
// `into` share their format (ARGB32 premultiplied, or a one-byte Grayscale8 plane); the parts of
// copies beyond `into` are cut off. Rows are worked on in bands on several threads; every byte is
// the same for any split. A copy at the same offset as the one before it, with no greater alpha,
// adds nothing and is skipped.
void raiseToFadedCopies(QImage &into, const QImage &piece, QPoint at,
                        const std::vector<FadedCopy> &copies);

} // namespace pictavo
