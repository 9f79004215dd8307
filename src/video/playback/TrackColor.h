#pragma once

#include "video/playback/CurveCube.h"

#include <QImage>
#include <memory>
#include <vector>

namespace pictavo {

// The colour settings a video track grades its frames with: brightness, contrast, saturation,
// colour temperature and a tone curve. The curve's 64³ cube (what the GPU grade uploads) is made
// on first use and kept until new curve points are set.
class TrackColor {
public:
    double brightness = 0;  // added to each channel
    double contrast = 1;    // about mid grey
    double saturation = 1;  // 0 is grey
    double temperature = 0; // +1 warms a 4000 K white to 6500 K, −1 cools a 9000 K one

    const std::vector<std::vector<double>> &curvePoints() const { return curvePoints_; }
    // Any new points, the same as before or not, drop the cube.
    void setCurvePoints(std::vector<std::vector<double>> points);

    // No curve points, brightness 0, contrast 1, saturation 1 and temperature 0 exactly.
    bool isNeutral() const;

    // The curve's cube, made once per set of points; null without curve points.
    std::shared_ptr<const CurveCube> curveCube() const;

    // The image graded: curve, then brightness, contrast and saturation, then temperature. A
    // neutral setting returns the image itself (the same cacheKey); a setting that is no number
    // counts as neutral.
    QImage apply(const QImage &image) const;

private:
    std::vector<std::vector<double>> curvePoints_;
    mutable std::shared_ptr<const CurveCube> curveCubeCache_;
};

} // namespace pictavo
