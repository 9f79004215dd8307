#include "document/presets/LineStyleStore.h"

namespace pictavo {

template <> std::string_view StyleStore<LineStyle>::customKey() {
    return "PictavoLineStyles";
}

template <> std::string_view StyleStore<LineStyle>::hiddenKey() {
    return "PictavoHiddenLineStyles";
}

template <> std::vector<LineStyle> StyleStore<LineStyle>::builtins() {
    struct Row {
        std::vector<double> color;
        double lineWidth;
        std::int64_t dashStyle;
        std::int64_t headStart;
        std::int64_t headEnd;
    };
    const Row rows[] = {
        {{0.1, 0.1, 0.12, 1}, 4, 0, 0, 2},   {{0.9, 0.1, 0.3, 1}, 6, 0, 0, 1},
        {{0.05, 0.45, 0.95, 1}, 4, 0, 2, 2}, {{0.95, 0.55, 0.1, 1}, 4, 1, 0, 0},
        {{0.2, 0.2, 0.22, 1}, 3, 2, 3, 4},
    };
    std::vector<LineStyle> out;
    for (const Row &r : rows) {
        LineStyle s;
        s.color = r.color;
        s.lineWidth = r.lineWidth;
        s.dashStyle = r.dashStyle;
        s.headStart = r.headStart;
        s.headEnd = r.headEnd;
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace pictavo
