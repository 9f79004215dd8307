#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// What a decider wants the inspector's widgets to show, keyed by the editor's field names
// ("rowStroke", "strokeLS", "lineSeg", …). Only the apply step turns it into widget calls; a
// name that no widget carries is skipped there. Texts are source texts; the apply step
// localises them.
struct ControlPlan {
    template <class T> using ByName = std::map<std::string, T, std::less<>>;

    struct SliderMax {
        SliderMax(double m = 0, bool overflow = true) : max(m), allowOverflow(overflow) {}
        double max = 0;
        bool allowOverflow = true;
        bool operator==(const SliderMax &) const = default;
    };
    // A colour-well row's summary: its mode text and colour.
    struct WellShow {
        QString mode;
        std::optional<QColor> color;
        bool operator==(const WellShow &) const = default;
    };
    // A swatch grid's selection: none at all (`cleared`), a colour (none = the automatic
    // entry), or a gradient entry.
    struct SwatchShow {
        enum class Kind { cleared, color, gradient };
        SwatchShow(Kind k = Kind::cleared, std::optional<QColor> c = std::nullopt,
                   std::optional<long long> index = std::nullopt, bool custom = false)
            : kind(k), color(std::move(c)), gradientIndex(index), customGradient(custom) {}
        Kind kind = Kind::cleared;
        std::optional<QColor> color;
        std::optional<long long> gradientIndex;
        bool customGradient = false;
        bool operator==(const SwatchShow &) const = default;
    };
    // The segments of a drawn-picture panel (the counter shapes): how many, and which.
    struct ShapeSegments {
        int count = 2;
        int selected = 0;
        bool operator==(const ShapeSegments &) const = default;
    };

    ByName<bool> shown;
    ByName<bool> enabled;
    ByName<int> selected;                 // segments, tab panels, tab bars, capsule controls
    ByName<double> values;                // sliders
    ByName<SliderMax> maxima;             // set before the values, never clamping
    ByName<QString> titles;               // divider titles, well labels, pill titles
    ByName<bool> checked;                 // switches and toggles
    ByName<bool> expanded;                // accordion bodies
    ByName<std::optional<QColor>> colors; // small colour wells and colour controls
    ByName<WellShow> wells;
    ByName<SwatchShow> swatches;
    // Button arrays: the tag of the one that carries the selection border, none for no border.
    ByName<std::optional<long long>> borderedTag;
    ByName<std::vector<QPointF>> curves;
    ByName<ShapeSegments> shapeSegments;
    // A pill titled by an item of its menu: (menu field, item index).
    ByName<std::pair<std::string, int>> pillFromMenu;
    // One item of a pop-up menu enabled or not: (item index, enabled).
    ByName<std::pair<int, bool>> menuItemEnabled;
    // The line-end chips' codes (start, finish), each already in 0...4.
    std::optional<std::pair<int, int>> endChips;
    // The colour tab's dots.
    std::optional<std::vector<QColor>> colorTabDots;

    // Everything of `other` over this plan.
    void merge(const ControlPlan &other);
    bool empty() const;
};

} // namespace pictavo
