#pragma once

#include "canvas/layout/CardLayout.h"
#include "document/payload/CanvasFraming.h"
#include "editor/inspector/decision/ControlPlan.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

// The one-way copy from the card's framing to the framing inspector's controls, as a plan keyed
// by the framing inspector's field names ("paddingLS", "fgShadowOnToggle", "frameButtons", …).
// It changes no framing field and sends no control action; the framing inspector applies it to
// the rows it registers.
namespace BackgroundSync {

struct Inputs {
    const CanvasFraming *framing = nullptr;
    BGLayout layout;
    // 2: the inset controls edit the second inset; anything else the first.
    std::int64_t outlineEditTarget = 1;
    // The ratio of each segment of the ratio control.
    std::vector<double> ratioValues;
    // The background swatch the framing inspector shows (its colour, else its gradient).
    std::optional<QColor> swatchColor;
    std::vector<QColor> swatchGradient;
    // The inset colour the framing inspector shows.
    std::optional<QColor> insetColor;
    // The device models' light and gloss (the document keeps them beside the framing).
    double lightBrightness = 0;
    double glossiness = 0;
};

// syncBackgroundControls: every value, maximum, title, selection and border.
ControlPlan decide(const Inputs &in);
// refreshFramingSliderMaxima alone.
ControlPlan sliderMaxima(const BGLayout &layout);
// updateFramingWells alone: the background and inset wells and the colour tab's dots.
ControlPlan framingWells(const Inputs &in);
// The fill tabs: background by kind, the edited inset by its kind (art 0, solid 1, gradient 2,
// image 3).
int bgTab(BGKind kind);
int insetTab(InsetKind kind);

// The alignment grid's cell (row × 3 + column) for the card's effective alignment, or none
// when the card sits between the nine positions.
std::optional<int> alignCell(const CardAlign &align);

// What the framing dump reports of the inspector beside the framing.
struct DumpView {
    int tab = 0;
    bool blank = false;
    bool globalHidden = true;
    int visibleRows = 0, totalRows = 0, detailRows = 0;
    // The corner slider's shown value; none without a slider (reported as −1).
    std::optional<double> cornerSliderValue;
    std::set<int> selectedCardCorners;
    bool frameColorRowHidden = true;
};
// The control server's "framingDump": exactly 18 entries.
nlohmann::json framingDump(const CanvasFraming &framing, const DumpView &view);

} // namespace BackgroundSync

} // namespace pictavo
