#pragma once

// The field table of LineStyle: every field in declaration (and JSON writing) order, with its
// JSON key and the annotation field it stands for. Internal to src/document/presets.

#include "document/Annotation.h"
#include "document/presets/LineStyle.h"

namespace pictavo::line_style_fields {

// Calls `visit(key, styleMember, annotationMember)` for every field.
template <class V> void forEach(V &&visit) {
#define PICTAVO_VISIT_STYLE_FIELD(type, name, ...)                                                 \
    visit(#name, &LineStyle::name, &Annotation::name);
    PICTAVO_LINE_STYLE_FIELDS(PICTAVO_VISIT_STYLE_FIELD)
#undef PICTAVO_VISIT_STYLE_FIELD
}

} // namespace pictavo::line_style_fields
