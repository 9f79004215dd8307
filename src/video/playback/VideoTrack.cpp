#include "video/playback/VideoTrack.h"

#include "imaging/CurveLUT.h"
#include "video/sources/FrameImage.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace pictavo {

std::vector<double> VideoTrack::curveLUT(const std::vector<std::vector<double>> &points, int size) {
    return pictavo::curveLUT(points, size);
}

QByteArray VideoTrack::curveCubeData(const std::vector<std::vector<double>> &points) {
    constexpr int n = CurveCube::dimension;
    const std::vector<double> lut = curveLUT(points, 256);
    float level[n];
    for (int i = 0; i < n; ++i)
        level[i] = float(lut[std::min(i * 255 / (n - 1), 255)]);
    QByteArray data(CurveCube::byteCount, Qt::Uninitialized);
    auto *out = reinterpret_cast<float *>(data.data());
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                out[0] = level[r];
                out[1] = level[g];
                out[2] = level[b];
                out[3] = 1;
                out += CurveCube::entryFloats;
            }
    return data;
}

std::shared_ptr<const CurveCube>
VideoTrack::makeCurveCube(const std::vector<std::vector<double>> &points) {
    return std::make_shared<const CurveCube>(curveCubeData(points));
}

std::optional<QSize> VideoTrack::frameSize(QSizeF size) {
    const double sides[2] = {size.width(), size.height()};
    int whole[2];
    for (int i = 0; i < 2; ++i) {
        if (!std::isfinite(sides[i]) || sides[i] > maxFrameSide)
            return std::nullopt;
        whole[i] = std::max(int(std::max(sides[i], 0.0)), 2);
    }
    return QSize(whole[0], whole[1]);
}

std::optional<QImage> VideoTrack::clearFrame(QSizeF size) {
    return solidFrame(size, Color::rgba(0, 0, 0, 0));
}

std::optional<QImage> VideoTrack::solidFrame(QSizeF size, const Color &color) {
    const auto pixels = frameSize(size);
    if (!pixels)
        return std::nullopt;
    QImage image(*pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    const double c[4] = {color.red, color.green, color.blue, color.alpha};
    if (!std::all_of(std::begin(c), std::end(c), [](double v) { return std::isfinite(v); })) {
        image.fill(Qt::transparent);
        return image;
    }
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    image.fill(QColor::fromRgbF(float(unit(c[0])), float(unit(c[1])), float(unit(c[2])),
                                float(unit(c[3]))));
    return image;
}

std::optional<QImage> VideoTrack::cgImageNoCopy(const AVFrame *bgra) {
    return FrameImage::shared(bgra);
}

} // namespace pictavo
