#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

class QScrollArea;
class QWidget;

namespace pictavo {

class IV2PanelBuilder;

// The views of one editor's inspector that the control server's probes read and drive. The
// editor fills it; a missing view is null.
struct InspectorViews {
    QPointer<QWidget> window; // the window the canvas is in
    QPointer<QScrollArea> inspectorScroll;
    QPointer<QWidget> inspectorStack;
    QPointer<QWidget> globalSection; // the framing panel shown while nothing is selected
    QPointer<QWidget> objectSection; // the selected objects' panel
    IV2PanelBuilder *globalPanel = nullptr;
    IV2PanelBuilder *objectPanel = nullptr;
    // The editor's controls by their field names ("shapeSeg", "strokeWell", ...); null for a
    // name it does not know.
    std::function<QWidget *(std::string_view)> named;
    // The inspector tab: 0 basic, 1 colour, 2 detail.
    int tab = 0;
};

// Reports on where the inspector's views are, whether they show, and what a click at their
// centre meets; and the few actions that drive the inspector as its user would. Rectangles are
// in window coordinates (top left origin, y down) and written "x,y wxh", each number truncated.
// A missing panel, view or window answers {"ok": false}.
namespace InspectorProbes {

// The framing panel when its section shows, otherwise the object panel.
IV2PanelBuilder *activePanel(const InspectorViews &views);

// Selects the chip whose group id or title is `title`: {"ok": found, "editor": the open card}.
nlohmann::json toggleAccordion(const InspectorViews &views, const QString &title);
// The active panel's dump with "ok": true.
nlohmann::json accordionDump(const InspectorViews &views);
// Pins (or unpins) the group, then the panel's dump with "ok": true.
nlohmann::json chipPin(const InspectorViews &views, const QString &id);
// The object section's and the stack's frames, and a tree of the section's views two deep.
nlohmann::json iv2Frames(const InspectorViews &views);
// The object section's visible views, the shape control and the stroke well.
nlohmann::json segProbe(const InspectorViews &views);
// The two alignment controls, the underline colour well and the last segmented-control click.
nlohmann::json alignProbe(const InspectorViews &views);
// One of the editor's probe-able views by name (the names viewProbeNames lists).
nlohmann::json viewProbe(const InspectorViews &views, const std::string &name);
const std::vector<std::string_view> &viewProbeNames();
// Scrolls the inspector to `y`, or to its end when `y` is negative or past it.
nlohmann::json inspectorScroll(const InspectorViews &views, double y);

} // namespace InspectorProbes
} // namespace pictavo
