#pragma once

#include "editor/inspector/decision/InspectorFacts.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace pictavo {

// Which inspector, sections, header and refreshes one selection, tool and text-editing state
// give. Decided from the facts alone; the editor applies it.
struct InspectorModePlan {
    enum class Mode { audio, objectPicker, newShape, newLine, tool, selection, framing };
    Mode mode = Mode::framing;

    bool annotationPanel = false; // the editing panel: annotation, else canvas

    // Sections; a field left empty leaves its section as it is.
    bool alignShown = false;
    bool objectPickerShown = false;
    bool globalSectionHidden = false;
    bool objectSectionShown = false;
    bool tabBarHidden = false;
    bool hideBlankCanvasViews = false;
    // The queued block: the sticky position, then (when true) the object grid's layout.
    bool layoutObjectGrid = false;

    // Header. `shapeToolIcon` draws the shape tool's picture instead of a named symbol.
    QString title;
    QString subtitle;
    QString symbol;
    bool shapeToolIcon = false;
    bool accentChip = false; // the chip takes the accent with a white symbol

    // Refresh. `contextualTool` runs the contextual pass for that tool, then the value pass;
    // `representativeOverride` brackets both with the representative as the override.
    std::optional<Tool> contextualTool;
    bool representativeOverride = false;
    bool resetTabToBasic = false;
    // Framing mode: the fill tabs, the colour sliders and the global card layout.
    bool framingRefresh = false;
};

namespace InspectorMode {

bool isShapeFamily(Tool t);
// line, curve and leader (the arrow is not a line tool here).
bool isLineTool(Tool t);

InspectorModePlan decide(const InspectorFacts &facts);

// The inspector tabs: 0 basic, 1 colour, 2 detail.
enum class Tab : int { basic = 0, color = 1, detail = 2 };
// The tab bar's choice: 2 detail, 1 colour, anything else basic.
Tab tabForBarIndex(std::int64_t index);
// The control server's tab: 2 and above detail, 1 colour, anything else basic.
Tab tabForCommand(std::int64_t index);

// The colour well "openColorWell" opens: 0 stroke, 1 fill, 2 outline, 4 background (after the
// selection is cleared), anything else the second outline.
enum class Well { stroke, fill, outline, outline2, background };
Well wellForCommand(std::int64_t index);

} // namespace InspectorMode

} // namespace pictavo
