#pragma once

#include <QString>
#include <optional>

namespace pictavo {

struct Annotation;

// The numbers of the HTML edit sheet that do not need a window: the preview's size and zoom,
// the apply width and the clip timing read from the fields.
namespace HTMLEditSheetLayout {

// The web engine zooms no further out than this: a page wider than 820 / minZoom CSS pixels
// scrolls in the preview.
inline constexpr double minZoom = 0.25;
inline constexpr double previewMaxWidth = 820;

struct Preview {
    double cssW = 0;       // the page width shown, at least 40
    double cssH = 0;       // the page height shown
    double zoom = 1;       // of the preview, at most 1
    double engineZoom = 1; // what the engine is given: zoom, at least minZoom
    int viewW = 0;         // the preview in points
    int viewH = 0;         // 100 ... 520 points
};

// The preview of `a`, measured as `rectW` x `rectH` points on the canvas (absent: 400 x 200).
Preview preview(const Annotation &a, std::optional<double> rectW, std::optional<double> rectH);

// The page width an apply renders at: the object's width less its padding, in CSS pixels, at
// least 40.
double applyWidth(const Annotation &a, std::optional<double> rectW);

struct Timing {
    double duration = 0;
    double fps = 30;
};
// The clip timing of an apply: the typed numbers, or the stored ones where a text does not
// read as a number, the duration kept to 0.1 ... 30 s and the rate to 5 ... 60. A still object
// keeps duration 0 and its stored rate.
Timing timing(const Annotation &a, const QString &durationText, const QString &fpsText);

// The sheet's title for an animated or a still object, localised.
QString title(bool animated);

} // namespace HTMLEditSheetLayout

} // namespace pictavo
