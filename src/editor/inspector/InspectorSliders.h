#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace pictavo {

class LabeledSlider;

// Every numeric row of the annotation inspector in one table: its field name, title (source
// text), range, value label, snapping, arrow step, detents, width and how its callbacks are
// wired. The builders make their sliders from it and the inspector dump reads it back from the
// built widgets, so what the tests check is what the user sees.
namespace InspectorSliders {

// How a value is shown in the slider's field (a purely numeric text also gets the unit of the
// slider's title).
enum class Label {
    kitDefault,        // the kit's: truncated to an integer
    whole,             // truncated to an integer
    px,                // truncated, then "px"
    degrees,           // truncated, then "°"
    percent,           // × 100 rounded, then "%"; typed numbers are divided by 100
    percentSign,       // truncated, then "%" (the value is already a percentage)
    oneDecimal,        // "%.1f"
    twoDecimals,       // "%.2f"
    factor,            // "%.1f×"
    headSize,          // × 31.5 rounded, then "px"; typed numbers are divided by 31.5
    wholeOrOneDecimal, // whole values as integers, else "%.1f"
};

// What the slider's callbacks do.
enum class Wiring {
    style,         // begin: one undo step with a selection, coalesced; change: the style setter
    anchorPoints,  // change only: the selection's anchor count, else the line or leader tool
    documentColor, // begin: one undo step always; change: a component of the image's colour
    clipColor,     // begin: one undo step always; change: a component of the selected clips
};

struct Spec {
    std::string_view field;
    const char *title; // source text
    double lower, upper;
    Label label;
    double snap = 0;
    double displayStep = 1;
    std::vector<double> detents{};
    double detentRadius = 0;
    int width = 244;
    bool allowOverflow = false;
    std::optional<double> initial{}; // the position shown at construction (else the minimum)
    Wiring wiring = Wiring::style;
};

const std::vector<Spec> &table();
const Spec *find(std::string_view field);

std::function<QString(double)> formatFor(Label label);
// Typed display units to the value (identity for most labels).
std::function<double(double)> fromTextFor(Label label);

// A slider made from `spec`: its title, range, width, label, snapping and detents (no callbacks).
LabeledSlider *make(const Spec &spec);

} // namespace InspectorSliders
} // namespace pictavo
