#pragma once

#include "canvas/setters/PenSetters.h"

#include <QString>
#include <optional>
#include <string_view>
#include <vector>

namespace pictavo {

class SelectionStyle;
class TextModel;

// The inspector's style sliders and the setter each one drives: how the slider's value becomes
// the setter's value, and what the inspector does after the change. The inspector, the control
// server and the tests all go through this one table, so a slider and its setter cannot drift
// apart.
namespace StyleEntries {

// What the slider's closure does after the setter ran (besides giving the keyboard back to the
// canvas, which every slider does).
enum class FollowUp {
    none,
    inspector,  // the inspector re-decides which sections show
    objectRows, // the object rows re-read their values
};

// Where the setters write: the selection's style changes, the text setters and the pen.
struct Targets {
    SelectionStyle &styles;
    TextModel &text;
    PenSetters::Pen pen;
    // The annotation the inspector shows (its counter group numbers from the start slider).
    std::optional<Annotation> representative = std::nullopt;
};

struct Entry {
    std::string_view setter;
    std::vector<std::string_view> controls;
    // The slider's value to the setter's value.
    double (*convert)(double sliderValue);
    // The setter with an already converted value.
    void (*apply)(Targets &targets, double value);
    FollowUp followUp = FollowUp::none;
};

const std::vector<Entry> &table();
// The entry of a slider (by its control name); none for a control the table does not know.
const Entry *entryForControl(std::string_view control);
// Converts `sliderValue` and runs the control's setter; the follow-up the inspector owes, none
// when the control is unknown or the value is not a number.
std::optional<FollowUp> run(Targets &targets, std::string_view control, double sliderValue);

} // namespace StyleEntries
} // namespace pictavo
