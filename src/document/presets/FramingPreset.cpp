#include "document/presets/FramingPreset.h"

#include "document/FieldCoding.h"
#include "document/payload/FramingState.h"
#include "document/payload/InsetKind.h"

namespace pictavo {

FramingPreset FramingPreset::from(const FramingState &s, const QString &name,
                                  double lightBrightness, double glossiness) {
    FramingPreset p;
    p.name = name;
    p.bgKind = s.kind;
    p.bgGradient = s.gradient;
    p.bgColor = s.color;
    p.padding = s.padding;
    p.inset = s.inset;
    p.corner = s.corner;
    p.shadow = s.shadow;
    p.alignX = s.alignX;
    p.alignY = s.alignY;
    p.ratio = s.ratio;
    p.wallpaper = s.wallpaper;
    p.autoBalance = s.autoBalance;
    p.frame = s.frame;
    p.edgeMargin = s.edgeMargin;
    p.blur = s.blur;
    p.panX = s.panX;
    p.panY = s.panY;
    p.insetColor = s.insetColor;
    p.brightness = s.brightness;
    p.cropTop = p.cropBottom = p.cropLeft = p.cropRight = 0;
    p.rotation = s.rotation;
    p.shadowOpacity = s.shadowOpacity;
    p.yaw = s.yaw;
    p.pitch = s.pitch;
    p.depth = s.depth;
    p.lightBrightness = lightBrightness;
    p.glossiness = glossiness;
    p.cornerRadii = s.cornerRadii;
    p.shadowSpecs = s.shadowSpecs;
    if (s.halftone && s.halftone->on)
        p.halftone = s.halftone;
    p.shadowsOn = s.shadowsOn;
    if (s.cornerStyle != 1)
        p.cornerStyle = s.cornerStyle;
    if (s.frameColor != 0)
        p.frameColor = s.frameColor;
    p.offsetX = s.offsetX;
    p.offsetY = s.offsetY;
    return p;
}

void FramingPreset::apply(FramingState &s, bool keepVideoLayout) const {
    s.kind = bgKind;
    s.gradient = bgGradient;
    s.color = bgColor;
    s.padding = padding;
    s.inset = inset;
    s.corner = corner;
    s.shadow = shadow;
    s.wallpaper = wallpaper;
    s.autoBalance = autoBalance;
    s.frame = frame;
    s.edgeMargin = edgeMargin;
    s.blur = blur;
    s.insetColor = insetColor;
    s.insKind =
        InsetKindInfo::rawValue(insetColor.size() == 4 ? InsetKind::solid : InsetKind::auto_);
    s.brightness = brightness;
    s.rotation = rotation;
    s.shadowOpacity = shadowOpacity;
    s.yaw = yaw;
    s.pitch = pitch;
    s.depth = depth;
    s.cornerRadii = cornerRadii;
    s.shadowSpecs = shadowSpecs;
    s.halftone = halftone;
    s.shadowsOn = shadowsOn.value_or(true);
    s.cornerStyle = cornerStyle.value_or(1);
    s.frameColor = frameColor.value_or(0);

    // A preset holds no second outline: the canvas's is reset.
    const FramingState fresh;
    s.ins2W = fresh.ins2W;
    s.ins2Kind = fresh.ins2Kind;
    s.ins2Color = fresh.ins2Color;
    s.ins2Grad = fresh.ins2Grad;
    s.ins2Stops = fresh.ins2Stops;
    s.ins2Angle = fresh.ins2Angle;
    s.ins2Mesh = fresh.ins2Mesh;
    s.ins2MeshSpec = fresh.ins2MeshSpec;
    s.ins2Image = fresh.ins2Image;
    s.ins2Bright = fresh.ins2Bright;
    s.ins2Blur = fresh.ins2Blur;
    s.ins2Opacity = fresh.ins2Opacity;

    if (!keepVideoLayout) {
        s.alignX = alignX;
        s.alignY = alignY;
        s.ratio = ratio;
        s.panX = panX;
        s.panY = panY;
        s.offsetX = offsetX;
        s.offsetY = offsetY;
    }
}

nlohmann::ordered_json FramingPreset::toJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["name"] = name.toStdString();
    fieldcoding::Writer writer(out);
    visitFields(*this, writer);
    return out;
}

FramingPreset FramingPreset::fromJson(const nlohmann::json &object) {
    jsonread::requireObject(object, "");
    FramingPreset p;
    if (const auto *v = jsonread::find(object, "name"))
        p.name = jsonread::text(*v, "name");
    fieldcoding::Reader reader(object);
    visitFields(p, reader);
    return p;
}

} // namespace pictavo
