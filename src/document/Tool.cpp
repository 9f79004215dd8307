#include "document/Tool.h"

namespace pictavo::ToolInfo {

namespace {
struct Row {
    const char *symbol;
    const char *tooltip;
};

// Indexed by code.
constexpr Row kRows[count] = {
    {"cursorarrow", "選択 (V)"},
    {"arrow.up.right", "矢印 (A)"},
    {"line.diagonal", "直線 (L)"},
    {"arrow.turn.left.up", "引き出し線 (G) — クリックで頂点追加、ダブルクリック/Enter で確定"},
    {"scribble", "ペン (P)"},
    {"rectangle", "矩形 (R)"},
    {"oval", "楕円 (O)"},
    {"highlighter", "ハイライト (H)"},
    {"checkerboard.rectangle", "モザイク (B)"},
    {"1.circle", "番号 (N)"},
    {"textformat", "テキスト (T)"},
    {"bubble.left", "吹き出し (C)"},
    {"rays", "スポットライト (S)"},
    {"plus.magnifyingglass", "拡大鏡 (M)"},
    {"crop", "切り抜き (X)"},
    {"smiley.fill", "アイコン (J) — カーソル・アイコン・絵文字を追加"},
    {"triangle", "三角形"},
    {"star", "星"},
    {"pentagon", "多角形"},
    {"point.topleft.down.curvedto.point.bottomright.up", "曲線 — 中央ハンドルで曲率調整"},
    {"heart", "ハート"},
    {"pencil.and.outline", "ペン (任意作図)"},
};
} // namespace

std::optional<Tool> fromRaw(std::int64_t code) {
    if (code < 0 || code >= count)
        return std::nullopt;
    return static_cast<Tool>(code);
}

const std::array<Tool, count> &allCases() {
    static const std::array<Tool, count> all = [] {
        std::array<Tool, count> a{};
        for (std::int64_t i = 0; i < count; ++i)
            a[static_cast<std::size_t>(i)] = static_cast<Tool>(i);
        return a;
    }();
    return all;
}

const char *symbol(Tool t) {
    return kRows[rawValue(t)].symbol;
}

QString tooltip(Tool t) {
    return QString::fromUtf8(kRows[rawValue(t)].tooltip);
}

std::optional<Tool> fromShortcut(const QString &text) {
    const QString s = text.toLower();
    if (s.size() != 1)
        return std::nullopt;
    switch (s.at(0).unicode()) {
    case 'v':
        return Tool::select;
    case 'a':
        return Tool::curve;
    case 'l':
        return Tool::line;
    case 'g':
        return Tool::leader;
    case 'p':
        return Tool::pencil;
    case 'r':
        return Tool::rect;
    case 'o':
        return Tool::ellipse;
    case 'h':
        return Tool::highlight;
    case 'b':
        return Tool::blur;
    case 'n':
        return Tool::counter;
    case 't':
        return Tool::text;
    case 'c':
        return Tool::callout;
    case 's':
        return Tool::spotlight;
    case 'm':
        return Tool::magnifier;
    case 'x':
        return Tool::crop;
    case 'j':
        return Tool::object;
    default:
        return std::nullopt;
    }
}

} // namespace pictavo::ToolInfo
