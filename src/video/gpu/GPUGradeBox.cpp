/*
 * Keeps one complete set of grade values under a mutex. A push builds the new set aside and swaps
 * it in whole, so a reader on another thread gets the old grade or the new one, never a mix of the
 * two.
 */
#include "video/gpu/GPUGradeBox.h"

#include "document/Annotation.h"
#include "video/playback/VideoTrack.h"

#include <cmath>

namespace pictavo {

void GPUGradeBox::push(const Annotation &a) {
    Values v;
    v.params.brightness = a.clipColorBrightness;
    v.params.contrast = a.clipColorContrast;
    v.params.saturation = a.clipColorSaturation;
    v.params.temperature = a.clipColorTemperature;
    v.params.curve = a.clipColorCurve;
    // Without curve points the cube stays empty, and isNeutral needs that emptiness as well as
    // neutral parameters.
    if (!a.clipColorCurve.empty())
        v.cube = VideoTrack::curveCubeData(a.clipColorCurve);
    v.key = a.clipColorKey();
    set(std::move(v));
}

void GPUGradeBox::set(Values values) {
    std::lock_guard guard(lock_);
    values_ = std::move(values);
}

GPUGradeBox::Values GPUGradeBox::values() const {
    std::lock_guard guard(lock_);
    return values_;
}

QString GPUGradeBox::key() const {
    std::lock_guard guard(lock_);
    return values_.key;
}

// The cube is not compared, because push derives it from the curve, which is.
bool GPUGradeBox::holds(const Annotation &a) const {
    // NaN settings match themselves, as their keys do.
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    std::lock_guard guard(lock_);
    const ClipColorGrade::Params &p = values_.params;
    return same(p.brightness, a.clipColorBrightness) && same(p.contrast, a.clipColorContrast) &&
           same(p.saturation, a.clipColorSaturation) &&
           same(p.temperature, a.clipColorTemperature) && p.curve == a.clipColorCurve;
}

bool GPUGradeBox::isNeutral() const {
    std::lock_guard guard(lock_);
    return ClipColorGrade::isNeutral(values_.params) && values_.cube.isEmpty();
}

QImage GPUGradeBox::apply(const QImage &image) const {
    ClipColorGrade::Params params;
    {
        std::lock_guard guard(lock_);
        params = values_.params;
    }
    // The CPU grade gets the parameters with their curve points; the cube is left to the GPU
    // surface.
    return ClipColorGrade::apply(image, params);
}

} // namespace pictavo
