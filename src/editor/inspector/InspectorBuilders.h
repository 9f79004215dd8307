#pragma once

#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/StyleControlBinding.h"
#include "foundation/Localization.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/slider/LabeledSlider.h"

#include <QLabel>

#include <QPointer>
#include <functional>

namespace pictavo {

// The builders of the annotation inspector's rows, one per group, each registering its controls
// and rows by field name and adding the rows to the inspector's column in build order.
namespace InspectorBuild {

// The selectors several groups place (font pills, alignment, text box, text path, dashes, the
// cap, line-jump and knockout switches, the callout shape tabs).
void styleSelectors(AnnotationInspector &in);
// Smart invert, mosaic, halftone and knockout.
void effects(AnnotationInspector &in);
// The colour panels of the document and of video clips.
void colourPanels(AnnotationInspector &in);
// The colour panel's histogram behind the document's tone curve, from the canvas's base bitmap.
void updateCurveHistogram(AnnotationInspector &in);
// The document colour panel's four sliders and tone curve show the video track's colour while a
// video shows, else the screenshot's; the histogram follows. A curve already showing the points
// (mid-drag) keeps its drag state.
void syncVideoColorSliders(AnnotationInspector &in);
// Anchor points, stroke width and dash gap.
void linesFirst(AnnotationInspector &in);
// Font, size, alignment, spacing, underline, vertical text, text path, background box.
void text(AnnotationInspector &in);
// Counter group, size, numbering and shape; magnification, kind and icon stroke.
void counters(AnnotationInspector &in);
// Line ends, dashes, wave, smoothing, tapered width; shape parameters, patterns, arcs, corners.
void linesAndShapes(AnnotationInspector &in);
void counterShape(AnnotationInspector &in);
// Fill, outline, outline 2 and stroke colour editors; kinds, presets, opacity.
void paintEditors(AnnotationInspector &in);
// Rotation and 3D of objects, spotlights and lines; the pivot; image and frame rows.
void transforms(AnnotationInspector &in);
// Preset header, lead zone, object section, easing and the shadow switch.
void objectPanel(AnnotationInspector &in);
// The object section's halftone switch and folding body.
void objectHalftone(AnnotationInspector &in);

// A control's callback that runs one style action on the inspector's current canvas; nothing
// once the inspector is gone.
template <class R, class... A>
std::function<void(A...)> action(AnnotationInspector &in, R (StyleActions::*member)(A...)) {
    QPointer<AnnotationInspector> weak(&in);
    return [weak, member](A... args) {
        if (weak)
            weak->act([&](StyleActions &s) { (s.*member)(args...); });
    };
}

// The same for a picker of the inspector itself.
inline std::function<void(int)> picker(AnnotationInspector &in,
                                       void (AnnotationInspector::*member)(int)) {
    QPointer<AnnotationInspector> weak(&in);
    return [weak, member](int i) {
        if (weak)
            ((*weak).*member)(i);
    };
}

} // namespace InspectorBuild
} // namespace pictavo
