#pragma once

// Copying one field between a style record and an annotation. Styles hold colours as sRGB
// component lists; annotations hold Color values. Internal to src/document/presets.

#include "document/Color.h"

#include <optional>
#include <type_traits>
#include <vector>

namespace pictavo::style_transfer {

// Annotation field -> style field. A colour becomes its four sRGB components (system red when it
// has none); an absent optional colour stays absent.
template <class S, class A> void capture(S &styleField, const A &annotationField) {
    if constexpr (std::is_same_v<A, Color>)
        styleField = annotationField.rgbaComponents();
    else if constexpr (std::is_same_v<A, std::optional<Color>>)
        styleField =
            annotationField ? std::optional(annotationField->rgbaComponents()) : std::nullopt;
    else
        styleField = annotationField;
}

// Style field -> annotation field. A component list of four gives that colour, any other length
// system red; an absent optional colour clears the annotation's.
template <class S, class A> void apply(const S &styleField, A &annotationField) {
    if constexpr (std::is_same_v<A, Color>)
        annotationField = Color::fromRGBA(styleField);
    else if constexpr (std::is_same_v<A, std::optional<Color>>)
        annotationField = styleField ? std::optional(Color::fromRGBA(*styleField)) : std::nullopt;
    else
        annotationField = styleField;
}

} // namespace pictavo::style_transfer
