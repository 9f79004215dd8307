#pragma once

#include "document/Annotation.h"
#include "document/Tool.h"

namespace pictavo::StyleToolSets {

// Which annotations a style setter writes; every other annotation is left as it was.

// Everything that carries a rotation, a shadow list and a pivot: all but select, blur, crop and
// the free-form pen.
inline bool transformable(Tool t) {
    return t != Tool::select && t != Tool::blur && t != Tool::crop && t != Tool::pen;
}
// The line tools: drawn as one stroke from start to end.
inline bool line(Tool t) {
    return t == Tool::arrow || t == Tool::line || t == Tool::leader || t == Tool::curve;
}
// What has a fill: the shapes, counter, text and callout.
inline bool fill(Tool t) {
    return ToolInfo::isShape(t) || t == Tool::counter || t == Tool::text || t == Tool::callout;
}
// What draws its stroke with a paint (colour, gradient, mesh, image).
inline bool strokePaint(Tool t) {
    return ToolInfo::usesStrokePaint(t);
}
// The first outline: every stroke-paint tool, and icons.
inline bool firstOutline(Tool t) {
    return strokePaint(t) || t == Tool::object;
}
// The second outline: shapes, counter, text, icons, and a magnifier with its own monitor.
inline bool secondOutline(const Annotation &a) {
    return ToolInfo::isShape(a.tool) || a.tool == Tool::counter || a.tool == Tool::text ||
           a.tool == Tool::object || (a.tool == Tool::magnifier && a.magScope);
}
// What has one uniform corner radius.
inline bool cornerRadius(Tool t) {
    return t == Tool::rect || t == Tool::highlight || t == Tool::counter || t == Tool::text ||
           t == Tool::callout || t == Tool::spotlight || t == Tool::magnifier;
}
// An image object with pixels a silhouette can be cut from.
inline bool silhouette(const Annotation &a) {
    return a.tool == Tool::object && a.imagePNG.has_value();
}

} // namespace pictavo::StyleToolSets
