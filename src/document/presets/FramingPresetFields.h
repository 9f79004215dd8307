#pragma once

// The walk over FramingPreset's field list (FramingPreset.h): every field but `name` in
// declaration (and JSON writing) order, with its JSON key and the framing-state field it stands
// for. The coding, the capture from a framing and the apply to one go through it. Internal to
// src/document/presets.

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
};

template <class P, class S> Row(std::string_view, P FramingPreset::*, S, bool) -> Row<P, S>;

// Calls `visit(row)` for every preset field, made from PICTAVO_FRAMING_PRESET_FIELDS.
template <class V> void forEach(V &&visit) {
    using FS = FramingState;
    constexpr bool videoLayout = true;
    constexpr bool framing = false;
#define PICTAVO_VISIT_FRAMING_PRESET_FIELD(type, name, state, use, ...)                            \
    visit(Row{#name, &FramingPreset::name, state, use});
    PICTAVO_FRAMING_PRESET_FIELDS(PICTAVO_VISIT_FRAMING_PRESET_FIELD)
#undef PICTAVO_VISIT_FRAMING_PRESET_FIELD
}

} // namespace pictavo::framing_preset_fields
