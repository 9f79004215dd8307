/*
 * Finds the bounds of an image's visible pixels and crops to them, reducing the point size in
 * proportion so that the picture keeps its scale on screen. When there is nothing to cut, the
 * input is handed back.
 */
#include "panels/PinnedContentTrim.h"

#include <algorithm>

namespace pictavo::PinnedContentTrim {

std::optional<QRect> visibleBox(const QImage &image) {
    if (image.isNull())
        return std::nullopt;
    // Both formats can be read as QRgb with the alpha in place, so the row scan below needs no
    // other case.
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied ||
                                image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = argb.width();
    const int h = argb.height();
    int top = -1, bottom = -1, leftMost = w, rightMost = -1;
    const auto visible = [](QRgb px) { return int(qAlpha(px)) >= visibleAlpha; };
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        int first = 0;
        while (first < w && !visible(row[first]))
            ++first;
        if (first == w)
            continue;
        int last = w - 1;
        // Cannot run past first, which is already known to be visible.
        while (last > first && !visible(row[last]))
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        leftMost = std::min(leftMost, first);
        rightMost = std::max(rightMost, last);
    }
    if (top < 0)
        return std::nullopt;
    // QRect treats both corners as inclusive: columns 3 to 7 give a width of 5.
    return QRect(QPoint(leftMost, top), QPoint(rightMost, bottom));
}

Trimmed trimTransparentMargins(const QImage &image, QSizeF pointSize) {
    const Trimmed unchanged{image, pointSize};
    // The negated comparison also turns away a NaN height.
    if (!image.hasAlphaChannel() || image.isNull() || !(pointSize.height() > 0))
        return unchanged;
    const std::optional<QRect> box = visibleBox(image);
    if (!box || *box == image.rect())
        return unchanged;
    const QImage cropped = image.copy(*box);
    if (cropped.isNull())
        return unchanged;
    // A 200x100 pixel image shown at 100x50 points and cropped to 120x80 pixels comes out at 60x40
    // points.
    return {cropped, QSizeF(pointSize.width() * box->width() / image.width(),
                            pointSize.height() * box->height() / image.height())};
}

} // namespace pictavo::PinnedContentTrim
