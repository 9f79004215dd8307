#pragma once

#include "editor/inspector/InspectorSliders.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace pictavo {

class CanvasView;
class FramingInspector;
class InspectorRowRegistry;
class LabeledSlider;

// Every slider of the framing inspector's global section in one table: field name, title (source
// text), range, value label, width, detents, how a drag is recorded and what a value does to the
// canvas. The builders make their sliders from it and the section's dump reads it back from the
// built widgets, so what the tests check is what the user sees.
namespace FramingSliders {

// How a gesture of the slider reaches the undo history.
enum class Undo {
    perGesture, // the press (or a typed edit) records one step; the change marks the framing edited
    none,       // no step and no bookkeeping: the light and gloss of the 3D device models
    crop,       // one step per gesture; the release ends the crop's size freeze
};

using Apply = void (*)(FramingInspector &, CanvasView &, double);

// A slider row of the inspector's own kind (field, title, range, label, width, detents…) and
// what a value does here.
struct Row {
    InspectorSliders::Spec slider;
    Undo undo = Undo::perGesture;
    const char *setter = ""; // what the value changes, for the dump
    Apply apply = nullptr;
};

const std::vector<Row> &table();
const Row *find(std::string_view field);

// A slider made from `row` (no callbacks).
LabeledSlider *make(const Row &row);

// Every built slider of the table, in table order: field, title, range, the labels at both ends,
// detents and radius, width, overflow, undo kind and setter.
nlohmann::ordered_json dump(const InspectorRowRegistry &rows);

} // namespace FramingSliders
} // namespace pictavo
