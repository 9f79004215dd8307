/*
 * Works out what the framing colour wells show, and gives a bare card room or sets an outline's
 * blur through the canvas. No state is kept between calls: the framing is read from the document
 * when needed, and changes go out through CanvasView's own methods. One helper resolves the
 * outline number, so the blur writer and the colour reader agree on which outline is meant.
 */
#include "editor/framing/FramingFills.h"

#include "canvas/CanvasView.h"
#include "document/paint/LinearGradients.h"
#include "document/paint/MeshGradients.h"

#include <algorithm>

namespace pictavo::FramingFills {

namespace {

CanvasView::Outline edited(int outlineEditTarget) {
    return outlineEditTarget == 2 ? CanvasView::Outline::second : CanvasView::Outline::first;
}

// A stop's colour; missing components give 0 (red, green, blue) and 1 (alpha).
Color stopColor(const GradientStop &stop) {
    const auto at = [&](std::size_t i, double fallback) {
        return i < stop.rgba.size() ? stop.rgba[i] : fallback;
    };
    return Color::rgba(at(0, 0), at(1, 0), at(2, 0), at(3, 1));
}

} // namespace

void bumpFramingIfBare(CanvasView &canvas) {
    const CanvasFraming &f = canvas.document().framing;
    if (f.bgSizeMode) {
        // Once a background is on, the size is left alone, so going from one fill to another does
        // not resize the card here.
        if (f.bgKind == BGKind::none)
            canvas.bumpSizeIfTight();
        return;
    }
    // Both must be small: padding 0 with an inset of 10 stays as it is, while 0.4 and 0.4 gets 64.
    if (f.bgPadding < 0.5 && f.bgInset < 0.5)
        canvas.setBgPadding(64);
}

void tgSetInsetBlur(CanvasView &canvas, int outlineEditTarget, double blur) {
    canvas.setBgInsetBlur(edited(outlineEditTarget), blur);
}

Swatch framingBgSwatch(const CanvasView &canvas) {
    const CanvasFraming &f = canvas.document().framing;
    switch (f.bgKind) {
    case BGKind::none:
    case BGKind::transparent:
        return {};
    case BGKind::solid:
        return {f.bgColor, std::nullopt};
    case BGKind::wallpaper:
    case BGKind::blurred:
        // These fills are pictures with no single colour, so the well shows a neutral grey.
        return {Color::rgba(0.5, 0.5, 0.5, 1), std::nullopt};
    case BGKind::gradient: {
        // The document's own mesh wins over the numbered one; a negative number is read as 0.
        const MeshSpec spec = f.bgMeshSpec
                                  ? *f.bgMeshSpec
                                  : MeshGradients::spec(std::max<std::int64_t>(0, f.bgGradient));
        std::vector<Color> colours;
        for (const MeshPoint &p : spec.points)
            colours.push_back(Color::rgba(p.r, p.g, p.b, 1));
        Swatch s;
        if (!colours.empty())
            s.color = colours.front();
        // Nine points give four colours and three give three; a single point sets only the plain
        // colour.
        if (colours.size() >= 2)
            s.gradient = std::vector<Color>(
                colours.begin(), colours.begin() + std::min<std::size_t>(4, colours.size()));
        return s;
    }
    case BGKind::linearGradient: {
        // Fewer than two stops cannot make a gradient, so the numbered gradient's stops are used
        // instead.
        const std::vector<GradientStop> stops =
            f.bgLinearStops.size() >= 2 ? f.bgLinearStops
                                        : LinearGradients::spec(f.bgLinearGradient).stops;
        std::vector<Color> colours;
        for (const GradientStop &stop : stops)
            colours.push_back(stopColor(stop));
        Swatch s;
        if (!colours.empty())
            s.color = colours.front();
        if (colours.size() >= 2)
            s.gradient = std::move(colours);
        return s;
    }
    }
    return {};
}

std::optional<Color> framingInsetColor(const CanvasView &canvas, int outlineEditTarget) {
    const CanvasFraming &f = canvas.document().framing;
    const bool second = edited(outlineEditTarget) == CanvasView::Outline::second;
    switch (second ? f.bgInset2Kind : f.bgInsetKind) {
    case InsetKind::auto_:
        return Color::rgba(1, 1, 1, 1);
    case InsetKind::solid:
        return second ? f.bgInset2Color : f.bgInsetColor;
    default:
        return std::nullopt;
    }
}

} // namespace pictavo::FramingFills
