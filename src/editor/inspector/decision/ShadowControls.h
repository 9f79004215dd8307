#pragma once

#include "document/ShadowSpec.h"
#include "editor/inspector/decision/ControlPlan.h"

#include <QString>

namespace pictavo {

// The advanced shadow controls, shared by the object inspector and the card's framing
// inspector: pills titled from the name tables, the colour with the shadow's opacity, distance
// and angle from the offset, and the detail row's summary.
namespace ShadowControls {

// The field names of one inspector's shadow controls.
struct Names {
    const char *typePill, *blendPill, *contourPill, *contourMenu, *colorWell, *blurLS, *spreadLS,
        *distanceLS, *angleLS, *grainLS, *taperLS, *detailRow;
    const char *knockoutCheck; // may be null
};
extern const Names objectNames;
extern const Names framingNames;

QString typeTitle(ShadowSpec::Kind kind);
QString blendTitle(ShadowSpec::Blend blend);
QString contourTitle(ShadowSpec::Contour contour);

// The drop shadow the controls show when there is none.
ShadowSpec defaultSpec();

// Everything but the opacity slider (whose source differs by inspector). The distance is the
// true distance: a cap would show a wrong value on large canvases that the next drag writes.
void decide(const ShadowSpec &spec, const Names &names, ControlPlan &plan);

// Distance and angle (degrees in 0...360) of an offset.
double distance(double offsetX, double offsetY);
double angle(double offsetX, double offsetY);

} // namespace ShadowControls

} // namespace pictavo
