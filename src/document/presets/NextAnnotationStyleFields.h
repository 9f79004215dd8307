#pragma once

// The walk over NextAnnotationStyle's field list (NextAnnotationStyle.h): every style field in
// declaration order with the annotation field it stands for. Capture, apply and the tests go
// through it.

#include "document/Annotation.h"
#include "document/presets/NextAnnotationStyle.h"

namespace pictavo::next_annotation_style_fields {

// Calls `visit(name, styleMember, annotationMember)` for every style field.
template <class V> void forEach(V &&visit) {
#define PICTAVO_VISIT_NEXT_STYLE_FIELD(type, name, field, ...)                                     \
    visit(#name, &NextAnnotationStyle::name, &Annotation::field);
    PICTAVO_NEXT_ANNOTATION_STYLE_FIELDS(PICTAVO_VISIT_NEXT_STYLE_FIELD)
#undef PICTAVO_VISIT_NEXT_STYLE_FIELD
}

} // namespace pictavo::next_annotation_style_fields
