#pragma once

#include "canvas/CanvasView.h"
#include "document/payload/FramingState.h"
#include "kit/slider/LabeledSlider.h"

#include <QImage>
#include <memory>

namespace pictavo::test {

// A capture of `w` x `h` points at one pixel per point, in a colour that varies across it.
inline CapturedImage plainCapture(int w = 400, int h = 300, bool blank = false) {
    QImage image(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, 90));
    return CapturedImage(image, QSizeF(w, h), blank);
}

// A canvas opened on `capture` the way the editor loads a document: the annotations, framing
// and counters of its editable payload restored.
inline std::unique_ptr<CanvasView> openCanvas(const CapturedImage &capture) {
    auto canvas = std::make_unique<CanvasView>(capture);
    CanvasDocument &doc = canvas->document();
    doc.framing.bgShadowSpecs.clear();
    doc.framing.bgPadding = 0;
    if (const auto &p = capture.editable) {
        doc.framing.applyFramingState(p->framing());
        doc.setAnnotations(p->annotations);
        doc.counterStartNumbers = p->counterStartNumbers;
        doc.counterPositionOrder = p->counterPositionOrder;
    }
    return canvas;
}

// A drag on a slider's track from `from` to `to` in `steps` steps: a press, moves, a release.
inline void dragSlider(LabeledSlider *slider, double from, double to, int steps = 20) {
    SliderCore &core = slider->core();
    core.sliderMoved(from, SliderCore::Phase::press);
    for (int i = 1; i < steps; ++i)
        core.sliderMoved(from + (to - from) * i / steps, SliderCore::Phase::move);
    core.sliderMoved(to, SliderCore::Phase::release);
}

inline Annotation arrowAt(QPointF from, QPointF to) {
    return Annotation(Tool::arrow, from, to, Color::rgba(1, 0, 0));
}

} // namespace pictavo::test
