#pragma once

// The field table of FramingPreset: every field but `name` in declaration (and JSON writing)
// order, with its JSON key and the framing-state field it stands for. The coding, the capture
// from a framing and the apply to one walk this one table. Internal to src/document/presets.

#include "document/payload/FramingState.h"
#include "document/presets/FramingPreset.h"

#include <string_view>

namespace pictavo::framing_preset_fields {

// `S` is a FramingState member pointer, or std::nullptr_t for the fields a preset keeps apart
// from the framing: the crops (written as 0, never applied) and the device light and gloss.
template <class P, class S> struct Row {
    std::string_view key;
    P FramingPreset::*preset;
    S state;
    bool videoLayout = false; // kept as it is while a video is being edited

    Row keptWhileEditingVideo() const {
        auto r = *this;
        r.videoLayout = true;
        return r;
    }
};

template <class P, class S> Row<P, S> row(std::string_view key, P FramingPreset::*p, S state) {
    return Row<P, S>{key, p, state};
}

// Calls `visit(row)` for every preset field.
template <class V> void forEach(V &&visit) {
    using P = FramingPreset;
    using S = FramingState;
    visit(row("bgKind", &P::bgKind, &S::kind));
    visit(row("bgGradient", &P::bgGradient, &S::gradient));
    visit(row("bgColor", &P::bgColor, &S::color));
    visit(row("padding", &P::padding, &S::padding));
    visit(row("inset", &P::inset, &S::inset));
    visit(row("corner", &P::corner, &S::corner));
    visit(row("shadow", &P::shadow, &S::shadow));
    visit(row("alignX", &P::alignX, &S::alignX).keptWhileEditingVideo());
    visit(row("alignY", &P::alignY, &S::alignY).keptWhileEditingVideo());
    visit(row("ratio", &P::ratio, &S::ratio).keptWhileEditingVideo());
    visit(row("wallpaper", &P::wallpaper, &S::wallpaper));
    visit(row("autoBalance", &P::autoBalance, &S::autoBalance));
    visit(row("frame", &P::frame, &S::frame));
    visit(row("edgeMargin", &P::edgeMargin, &S::edgeMargin));
    visit(row("blur", &P::blur, &S::blur));
    visit(row("panX", &P::panX, &S::panX).keptWhileEditingVideo());
    visit(row("panY", &P::panY, &S::panY).keptWhileEditingVideo());
    visit(row("insetColor", &P::insetColor, &S::insetColor));
    visit(row("brightness", &P::brightness, &S::brightness));
    visit(row("cropTop", &P::cropTop, nullptr));
    visit(row("cropBottom", &P::cropBottom, nullptr));
    visit(row("cropLeft", &P::cropLeft, nullptr));
    visit(row("cropRight", &P::cropRight, nullptr));
    visit(row("rotation", &P::rotation, &S::rotation));
    visit(row("shadowOpacity", &P::shadowOpacity, &S::shadowOpacity));
    visit(row("yaw", &P::yaw, &S::yaw));
    visit(row("pitch", &P::pitch, &S::pitch));
    visit(row("depth", &P::depth, &S::depth));
    visit(row("lightBrightness", &P::lightBrightness, nullptr));
    visit(row("glossiness", &P::glossiness, nullptr));
    visit(row("cornerRadii", &P::cornerRadii, &S::cornerRadii));
    visit(row("shadowSpecs", &P::shadowSpecs, &S::shadowSpecs));
    visit(row("halftone", &P::halftone, &S::halftone));
    visit(row("shadowsOn", &P::shadowsOn, &S::shadowsOn));
    visit(row("cornerStyle", &P::cornerStyle, &S::cornerStyle));
    visit(row("frameColor", &P::frameColor, &S::frameColor));
    visit(row("offsetX", &P::offsetX, &S::offsetX).keptWhileEditingVideo());
    visit(row("offsetY", &P::offsetY, &S::offsetY).keptWhileEditingVideo());
}

} // namespace pictavo::framing_preset_fields
