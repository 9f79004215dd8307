#include "document/ValueRanges.h"

#include "document/Annotation.h"
#include "document/AnnotationKeys.h"

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace pictavo::ValueRanges {

namespace {

using A = Annotation;

// One ranged number of the annotation. With `markersBelowZero`, values of zero and below are
// markers ("none", "the default"), not lengths, and are kept as they are.
struct Field {
    std::string_view key; // the annotation's key, which is also its keyframe parameter's name
    double A::*member;
    const Range &range;
    bool markersBelowZero = false;
};

const std::vector<Field> &fields() {
    static const std::vector<Field> table{
        {"lineWidth", &A::lineWidth, stroke},
        {"widthEnd", &A::widthEnd, widthEnd, true},
        {"outlineWidth", &A::outlineWidth, outline},
        {"outline2Width", &A::outline2Width, outline},
        {"waveAmplitude", &A::waveAmplitude, wave},
        {"pointRadius", &A::pointRadius, pointRadius},
        {"textBoxPadX", &A::textBoxPadX, boxPad, true},
        {"textBoxPadY", &A::textBoxPadY, boxPad, true},
        {"fontSize", &A::fontSize, fontSize},
        {"cornerRadius", &A::cornerRadius, objectCorner},
        {"patternScale", &A::patternScale, patternScale},
        {"halftoneDotSize", &A::halftoneDotSize, halftoneDot},
        {"fillBlur", &A::fillBlur, paintBlur},
        {"strokeBlur", &A::strokeBlur, paintBlur},
        {"outlineBlur", &A::outlineBlur, paintBlur},
        {"outline2Blur", &A::outline2Blur, paintBlur},
        {"counterScale", &A::counterScale, counterSize},
        {"iconStrokeWidth", &A::iconStrokeWidth, iconStroke},
        {"magnification", &A::magnification, magnification},
        {"headStartSize", &A::headStartSize, headSize},
        {"headEndSize", &A::headEndSize, headSize},
        {"dashGap", &A::dashGap, dashGap},
        {"lineSpacingMul", &A::lineSpacingMul, lineSpacing},
        {"letterSpacing", &A::letterSpacing, letterSpacing},
    };
    return table;
}

double clamped(const Field &f, double v) {
    if (f.markersBelowZero && v <= 0)
        return v;
    return f.range.clamp(v);
}

// Counts are held below their ceiling only: a count under the floor (a star of two points, a
// polygon of one side) draws as the shape's own minimum, and the shape commands fill such
// values in when the shape is chosen, so they are kept as the document holds them.
std::int64_t clampedCount(std::int64_t n, const Range &r) {
    return std::clamp<std::int64_t>(n, 0, std::int64_t(r.ceiling()));
}

bool finite(double v) {
    return std::isfinite(v);
}
bool finite(const QPointF &p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}
template <class T> bool finite(const std::vector<T> &list) {
    return std::all_of(list.begin(), list.end(), [](const T &v) { return finite(v); });
}
template <class T> bool finite(const std::optional<T> &v) {
    return !v || finite(*v);
}

bool finite(const AnimKeyframe &k) {
    for (double v : {k.t, k.cx, k.cy, k.rotation, k.yaw, k.pitch, k.opacity, k.scale})
        if (!std::isfinite(v))
            return false;
    return std::all_of(k.params.begin(), k.params.end(),
                       [](const auto &entry) { return std::isfinite(entry.second); });
}

} // namespace

void clamp(Annotation &a) {
    for (const Field &f : fields()) {
        a.*f.member = clamped(f, a.*f.member);
        for (AnimKeyframe &k : a.animKeys)
            if (const auto it = k.params.find(std::string(f.key)); it != k.params.end())
                it->second = clamped(f, it->second);
    }
    for (double &radius : a.cornerRadii)
        if (radius > 0)
            radius = objectCorner.clamp(radius);
    a.starPoints = clampedCount(a.starPoints, starPoints);
    a.polygonSides = clampedCount(a.polygonSides, polygonSides);
}

std::optional<std::string_view> firstNonFinite(const Annotation &a) {
    // The checks of the key table's numeric rows, made once: the table is walked anew on
    // every forEachKey.
    using Check = std::pair<std::string_view, std::function<bool(const Annotation &)>>;
    static const std::vector<Check> checks = [] {
        std::vector<Check> out;
        annotation_keys::forEachKey([&]<class R>(const R &row) {
            if constexpr (!std::is_same_v<R, annotation_keys::Marker>) {
                using T = std::remove_cvref_t<decltype(std::declval<const A &>().*row.field)>;
                if constexpr (std::is_same_v<T, double> || std::is_same_v<T, QPointF> ||
                              std::is_same_v<T, std::vector<double>> ||
                              std::is_same_v<T, std::vector<QPointF>>)
                    out.emplace_back(row.key, [field = row.field](const Annotation &x) {
                        return finite(x.*field);
                    });
            }
        });
        return out;
    }();
    for (const auto &[key, isFinite] : checks)
        if (!isFinite(a))
            return key;
    if (!std::all_of(a.animKeys.begin(), a.animKeys.end(),
                     [](const AnimKeyframe &k) { return finite(k); }))
        return "animKeys";
    return std::nullopt;
}

} // namespace pictavo::ValueRanges
