/*
 * Changes shadows and silhouettes on annotations, and the light of the whole document. The shadow
 * setters go through SelectionStyle::change with one function for the default and one for an
 * annotation; silhouettes have no default and go straight to apply(). For an annotation the
 * opacity and strength setters choose by its layer list: empty means the legacy fields are
 * written, otherwise the first layer is. setGlobalLight bypasses the selection and handles undo
 * and redraw itself.
 */
#include "canvas/setters/ShadowSetters.h"

#include "canvas/state/CanvasDocument.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleToolSets.h"
#include "document/presets/NextAnnotationStyle.h"

#include <cmath>

namespace pictavo::ShadowSetters {

namespace {
using Style = NextAnnotationStyle;

bool casts(const Annotation &a) {
    return StyleToolSets::transformable(a.tool);
}

// The first layer's blur and offset for strength `strength`, its direction kept.
void strengthen(ShadowSpec &layer, double strength) {
    // Strength 0.5 gives a blur of 18 and a distance of 8, so an offset of (3,4) becomes
    // (4.8,6.4).
    layer.blur = 28 * strength + 4;
    const double distance = 12 * strength + 2;
    // An offset this short has no usable direction, so the shadow falls straight down instead.
    if (std::hypot(layer.offsetX, layer.offsetY) > 0.01) {
        const double theta = std::atan2(layer.offsetY, layer.offsetX);
        layer.offsetX = distance * std::cos(theta);
        layer.offsetY = distance * std::sin(theta);
    } else {
        layer.offsetX = 0;
        layer.offsetY = distance;
    }
}

// The layer a full change starts from when there is none.
ShadowSpec baseLayer(double strength, double opacity) {
    // The legacy values are turned into a layer, so a shadow that was already visible keeps its
    // look as the starting point of the change.
    if (strength > 0.01)
        return ShadowSpec::legacyDrop(strength, opacity, {0, 0, 0});
    return defaultShadow();
}

bool hasImage(const Annotation &a) {
    return StyleToolSets::silhouette(a);
}
} // namespace

ShadowSpec defaultShadow() {
    ShadowSpec s;
    s.type = ShadowSpec::Kind::drop;
    s.color = {0, 0, 0};
    s.opacity = 0.5;
    s.offsetX = 0;
    s.offsetY = 6;
    s.blur = 8;
    s.contour = ShadowSpec::Contour::gaussian;
    return s;
}

void setShadowList(SelectionStyle &s, const std::vector<ShadowSpec> &shadows) {
    // Capturing by reference is enough, since both functions run before change() returns.
    s.change([&](Style &d) { d.styleShadows = shadows; },
             [&](Annotation &a) {
                 if (casts(a))
                     a.shadows = shadows;
             });
}

void setShadowFull(SelectionStyle &s, const std::function<void(ShadowSpec &)> &change) {
    s.change(
        [&](Style &d) {
            // A copy, so that `change` works on a complete layer before the default list is
            // replaced.
            ShadowSpec layer = d.styleShadows.empty()
                                   ? baseLayer(d.styleShadowStrength, d.styleShadowOpacity)
                                   : d.styleShadows.front();
            change(layer);
            d.styleShadows = {layer};
        },
        [&](Annotation &a) {
            if (!casts(a))
                return;
            if (a.shadows.empty()) {
                ShadowSpec layer = baseLayer(a.shadowStrength, a.shadowOpacity);
                change(layer);
                // From here on the list is not empty, so the opacity and strength setters edit
                // this layer and no longer the legacy fields.
                a.shadows = {layer};
            } else {
                // Edited in place: unlike the default list, an annotation keeps its further
                // layers.
                change(a.shadows.front());
            }
        });
}

void setShadowOpacity(SelectionStyle &s, double opacity) {
    if (SelectionStyle::rejects({opacity}))
        return;
    s.change([&](Style &d) { d.styleShadowOpacity = opacity; },
             [=](Annotation &a) {
                 if (!casts(a))
                     return;
                 if (a.shadows.empty())
                     a.shadowOpacity = opacity;
                 else
                     a.shadows.front().opacity = opacity;
             });
}

void setShadowStrength(SelectionStyle &s, double strength) {
    if (SelectionStyle::rejects({strength}))
        return;
    s.change([&](Style &d) { d.styleShadowStrength = strength; },
             [=](Annotation &a) {
                 if (!casts(a))
                     return;
                 if (a.shadows.empty())
                     a.shadowStrength = strength;
                 else
                     strengthen(a.shadows.front(), strength);
             });
}

void setShadowsOn(SelectionStyle &s, bool on) {
    s.change(
        [&](Style &d) {
            d.styleShadowsOn = on;
            // The default is made visible through its legacy strength, whereas an annotation below
            // receives a layer.
            if (on && d.styleShadowStrength <= 0.01)
                d.styleShadowStrength = 0.5;
        },
        [=](Annotation &a) {
            if (!casts(a))
                return;
            a.shadowsOn = on;
            // Existing layers or a legacy strength above 0.01 are kept, so switching off and on
            // again brings back the same shadow. Switching off deletes nothing.
            if (on && a.shadows.empty() && a.shadowStrength <= 0.01)
                a.shadows = {defaultShadow()};
        });
}

void setSilhouetteEnabled(SelectionStyle &s, bool enabled) {
    s.apply(true, [=](Annotation &a) {
        if (hasImage(a))
            a.silhouetteEnabled = enabled;
    });
}

void setSilhouetteSource(SelectionStyle &s, std::int64_t source) {
    s.apply(true, [=](Annotation &a) {
        if (hasImage(a))
            a.silhouetteSource = source > 0 ? 1 : 0;
    });
}

void setSilhouetteColor(SelectionStyle &s, const Color &color) {
    s.apply(true, [&](Annotation &a) {
        if (!hasImage(a))
            return;
        a.silhouetteColor = color;
        // Leftover stops would contradict the single colour just chosen.
        a.silhouetteGradientStops.clear();
    });
}

void setGlobalLight(SelectionStyle &s, std::optional<bool> enabled, std::optional<double> angleDeg,
                    std::optional<double> distance) {
    // One bad number rejects the whole call, so `enabled` is not applied either and no undo step
    // is made.
    if ((angleDeg && !std::isfinite(*angleDeg)) || (distance && !std::isfinite(*distance)))
        return;
    CanvasDocument &document = s.document();
    // The step has to be taken before the light is written, or undo would restore the new values.
    if (!document.coalescingEdit)
        document.recordUndo();
    GlobalLight &light = document.framing.globalLight;
    if (enabled)
        light.enabled = *enabled;
    if (angleDeg)
        light.angleDeg = *angleDeg;
    if (distance)
        light.distance = *distance;
    s.requestRedisplay();
}

} // namespace pictavo::ShadowSetters
