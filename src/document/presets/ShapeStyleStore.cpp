/*
 * Supplies what the shape row has of its own: its two defaults keys and its built-in presets. The
 * generic StyleStore code passes these three functions to a PresetRow on every operation.
 */
#include "document/presets/ShapeStyleStore.h"

namespace pictavo {

template <> std::string_view StyleStore<ShapeStyle>::customKey() {
    return "PictavoShapeStyles";
}

template <> std::string_view StyleStore<ShapeStyle>::hiddenKey() {
    return "PictavoHiddenShapeStyles";
}

template <> std::vector<ShapeStyle> StyleStore<ShapeStyle>::builtins() {
    struct Row {
        std::vector<double> color;
        std::optional<std::vector<double>> fillColor;
        bool filled;
        bool strokeEnabled;
        double lineWidth;
        double cornerRadius;
        std::int64_t dashStyle;
        double shadowStrength;
    };
    // A built-in is known by its position here, and hidden built-ins are stored as indices, so
    // reordering or inserting rows changes which presets a user has hidden.
    const Row rows[] = {
        {{0.05, 0.1, 0.4, 1}, std::vector<double>{0.27, 0.51, 0.96, 1}, true, true, 4, 14, 0, 0.5},
        {{0.9, 0.1, 0.3, 1}, std::nullopt, false, true, 5, 8, 0, 0},
        {{0.95, 0.55, 0.1, 1}, std::nullopt, false, true, 4, 6, 1, 0},
        {{1, 1, 1, 1}, std::vector<double>{0.15, 0.16, 0.2, 0.92}, true, false, 3, 12, 0, 0.5},
    };
    std::vector<ShapeStyle> out;
    for (const Row &r : rows) {
        // Starts from the field defaults, so whatever Row lacks keeps them, such as opacity 1 and
        // shadowOpacity 0.5.
        ShapeStyle s;
        s.color = r.color;
        s.fillColor = r.fillColor;
        s.filled = r.filled;
        s.strokeEnabled = r.strokeEnabled;
        s.lineWidth = r.lineWidth;
        s.cornerRadius = r.cornerRadius;
        s.dashStyle = r.dashStyle;
        s.shadowStrength = r.shadowStrength;
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace pictavo
