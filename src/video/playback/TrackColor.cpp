#include "video/playback/TrackColor.h"

#include "imaging/ClipColorGrade.h"
#include "video/playback/VideoTrack.h"

#include <cmath>

namespace pictavo {

namespace {

double finiteOr(double v, double neutral) {
    return std::isfinite(v) ? v : neutral;
}

} // namespace

void TrackColor::setCurvePoints(std::vector<std::vector<double>> points) {
    curvePoints_ = std::move(points);
    curveCubeCache_.reset();
}

bool TrackColor::isNeutral() const {
    return brightness == 0 && contrast == 1 && saturation == 1 && temperature == 0 &&
           curvePoints_.empty();
}

std::shared_ptr<const CurveCube> TrackColor::curveCube() const {
    if (curvePoints_.empty())
        return nullptr;
    if (!curveCubeCache_)
        curveCubeCache_ = VideoTrack::makeCurveCube(curvePoints_);
    return curveCubeCache_;
}

QImage TrackColor::apply(const QImage &image) const {
    if (isNeutral())
        return image;
    ClipColorGrade::Params p;
    p.brightness = finiteOr(brightness, 0);
    p.contrast = finiteOr(contrast, 1);
    p.saturation = finiteOr(saturation, 1);
    p.temperature = finiteOr(temperature, 0);
    p.curve = curvePoints_;
    return ClipColorGrade::apply(image, p);
}

} // namespace pictavo
