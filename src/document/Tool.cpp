/*
 * Answers questions about the drawing tools from tables indexed by a tool's integer code, and
 * turns stored codes and typed shortcuts into tools. The row table and the name list run in
 * parallel in code order, so a tool added to one needs an entry at the same index in the other.
 * fromRaw checks a stored number before it becomes a Tool, which the table lookups rely on.
 */
#include "document/Tool.h"

namespace pictavo::ToolInfo {

namespace {
// What the interface shows for one tool, and two facts about how the tool draws.
struct Row {
    const char *symbol;
    const char *tooltip;
    bool drawsShadows;
    bool usesStrokePaint;
};

// Indexed by code.
constexpr Row kRows[count] = {
    // symbol, tooltip, draws shadows, colour goes to the stroke
    {"cursorarrow", "選択 (V)", false, false},
    {"arrow.up.right", "矢印 (A)", true, true},
    {"line.diagonal", "直線 (L)", true, true},
    {"arrow.turn.left.up", "引き出し線 (G) — クリックで頂点追加、ダブルクリック/Enter で確定", true,
     true},
    {"scribble", "ペン (P)", true, true},
    {"rectangle", "矩形 (R)", true, true},
    {"oval", "楕円 (O)", true, true},
    {"highlighter", "ハイライト (H)", true, true},
    {"checkerboard.rectangle", "モザイク (B)", false, false},
    {"1.circle", "番号 (N)", true, true},
    {"textformat", "テキスト (T)", true, true},
    {"bubble.left", "吹き出し (C)", true, true},
    {"rays", "スポットライト (S)", false, false},
    {"plus.magnifyingglass", "拡大鏡 (M)", true, true},
    {"crop", "切り抜き (X)", false, false},
    {"smiley.fill", "アイコン (J) — カーソル・アイコン・絵文字を追加", true, false},
    {"triangle", "三角形", true, true},
    {"star", "星", true, true},
    {"pentagon", "多角形", true, true},
    {"point.topleft.down.curvedto.point.bottomright.up", "曲線 — 中央ハンドルで曲率調整", true,
     true},
    {"heart", "ハート", true, true},
    {"pencil.and.outline", "ペン (任意作図)", false, false},
};
} // namespace

std::optional<Tool> fromRaw(std::int64_t code) {
    // Valid codes run from 0 to count - 1, so count itself is already refused.
    if (code < 0 || code >= count)
        return std::nullopt;
    return static_cast<Tool>(code);
}

const std::array<Tool, count> &allCases() {
    // Built once, on the first call, by casting each code in turn. The order is therefore that of
    // the codes, and the returned reference stays valid for later calls.
    static const std::array<Tool, count> all = [] {
        std::array<Tool, count> a{};
        for (std::int64_t i = 0; i < count; ++i)
            a[static_cast<std::size_t>(i)] = static_cast<Tool>(i);
        return a;
    }();
    return all;
}

// The names follow the same code order as kRows: index 5 is "rect" here and the "rectangle" symbol
// there. A code outside the range gives an empty text, not a null pointer.
const char *caseName(Tool t) {
    static constexpr std::array<const char *, count> names{
        "select",    "arrow",     "line",  "leader",  "pencil",   "rect",
        "ellipse",   "highlight", "blur",  "counter", "text",     "callout",
        "spotlight", "magnifier", "crop",  "object",  "triangle", "star",
        "polygon",   "curve",     "heart", "pen"};
    const auto i = rawValue(t);
    return i >= 0 && i < count ? names[static_cast<std::size_t>(i)] : "";
}

const char *symbol(Tool t) {
    // The code is used directly as the index, here and in the three functions below, so the tool
    // must be one of the count known ones.
    return kRows[rawValue(t)].symbol;
}

bool drawsShadows(Tool t) {
    return kRows[rawValue(t)].drawsShadows;
}

bool usesStrokePaint(Tool t) {
    return kRows[rawValue(t)].usesStrokePaint;
}

QString tooltip(Tool t) {
    // The table holds UTF-8 bytes, and the Japanese text needs this decoding to come out right.
    return QString::fromUtf8(kRows[rawValue(t)].tooltip);
}

std::optional<Tool> fromShortcut(const QString &text) {
    // Lowering the case first lets "V" and "v" choose the same tool.
    const QString s = text.toLower();
    // Besides refusing longer texts, this keeps an empty one from reaching at(0) below.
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
