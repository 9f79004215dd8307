/*
 * Builds the two default framings from one shared plain preset, which differ only in background
 * kind and auto balance.
 */
#include "editor/document/BuiltInFramings.h"

namespace pictavo::BuiltInFramings {

namespace {

// Every field named: a preset's own defaults (padding 64, shadow 0.45) are not what opens here.
FramingPreset builtInPlainFraming(std::int64_t bgKind, bool autoBalance) {
    // A field added to FramingPreset has to be set here as well, or its own default shows up in
    // documents that open without a saved framing.
    FramingPreset p;
    p.name = QString();
    p.bgKind = bgKind;
    p.bgGradient = 0;
    p.bgColor = {1, 1, 1, 1};
    p.padding = 0;
    p.inset = 0;
    p.corner = 0;
    p.shadow = 0;
    p.alignX = 0.5;
    p.alignY = 0.5;
    p.ratio = 0;
    p.wallpaper = 0;
    p.autoBalance = autoBalance;
    p.frame = 0;
    p.edgeMargin = 0;
    p.blur = 0;
    p.panX = 0.5;
    p.panY = 0.5;
    p.insetColor = {};
    p.brightness = 0;
    p.cropTop = p.cropBottom = p.cropLeft = p.cropRight = 0;
    p.rotation = 0;
    p.shadowOpacity = 0.5;
    p.yaw = p.pitch = p.depth = 0;
    p.lightBrightness = 0;
    p.glossiness = 0;
    // Optional fields are emptied explicitly, so that a default given to them in FramingPreset
    // cannot get through.
    p.cornerRadii.reset();
    p.shadowSpecs.reset();
    p.halftone.reset();
    p.shadowsOn.reset();
    p.cornerStyle.reset();
    p.frameColor.reset();
    p.offsetX = p.offsetY = 0;
    return p;
}

} // namespace

FramingPreset neutralFraming(bool autoBalance) {
    return builtInPlainFraming(0, autoBalance); // none
}

// Auto balance is fixed to off here, whereas neutralFraming leaves it to the caller.
FramingPreset blankCanvasFraming() {
    return builtInPlainFraming(5, false); // transparent
}

} // namespace pictavo::BuiltInFramings
