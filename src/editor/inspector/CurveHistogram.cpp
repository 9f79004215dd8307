#include "editor/inspector/CurveHistogram.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::CurveHistogram {

int scaledRows(QSize source) {
    const long long w = std::max(source.width(), 1);
    const long long h = std::max(source.height(), 0);
    return int(std::max<long long>(h * width / w, 1));
}

std::vector<float> compute(const QImage &source) {
    if (source.isNull())
        return {};
    const int rows = scaledRows(source.size());
    QImage scaled(width, rows, QImage::Format_RGBA8888_Premultiplied);
    scaled.fill(Qt::transparent);
    {
        QPainter p(&scaled);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, width, rows), source);
    }
    std::vector<double> counts(bins, 0.0);
    for (int y = 0; y < rows; ++y) {
        const uchar *line = scaled.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar *px = line + 4 * x;
            const double luma = 0.2126 * px[0] + 0.7152 * px[1] + 0.0722 * px[2];
            counts[std::size_t(std::min(int(std::floor(luma * 0.25)), bins - 1))] += 1;
        }
    }
    const double largest = *std::max_element(counts.begin(), counts.end());
    const double divisor = largest > 1 ? largest : 1;
    std::vector<float> out(bins);
    for (int i = 0; i < bins; ++i)
        out[std::size_t(i)] = float(counts[std::size_t(i)] / divisor);
    return out;
}

} // namespace pictavo::CurveHistogram
