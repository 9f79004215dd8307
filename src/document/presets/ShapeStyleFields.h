#pragma once

// The field table of ShapeStyle: every field in declaration (and JSON writing) order, with its
// JSON key and the annotation field it stands for. The coding, capture, apply and the tests walk
// this one table. Internal to src/document/presets.

#include "document/Annotation.h"
#include "document/presets/ShapeStyle.h"

namespace pictavo::shape_style_fields {

// Calls `visit(key, styleMember, annotationMember)` for every field.
template <class V> void forEach(V &&visit) {
#define PICTAVO_VISIT_STYLE_FIELD(type, name, ...)                                                 \
    visit(#name, &ShapeStyle::name, &Annotation::name);
    PICTAVO_SHAPE_STYLE_FIELDS(PICTAVO_VISIT_STYLE_FIELD)
#undef PICTAVO_VISIT_STYLE_FIELD
}

} // namespace pictavo::shape_style_fields
