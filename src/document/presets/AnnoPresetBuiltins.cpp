/*
 * Builds the preset annotations afresh on each call: list() picks one builder by tool, and the
 * builder starts from base(), sets the style fields that differ and moves the result into the
 * returned vector. The order of the push_back calls is the row order. AnnoPresetStore remembers
 * removed built-ins by index, so inserting or reordering entries makes a stored index hide a
 * different style; appending at the end keeps the old indices valid.
 */
#include "document/presets/AnnoPresetBuiltins.h"

#include "document/Annotation.h"

namespace pictavo::AnnoPresetBuiltins {

// Both points stay at (0, 0), because the builders here set style fields and no geometry.
Annotation base(Tool tool, const std::vector<double> &rgba) {
    return Annotation(tool, QPointF(), QPointF(), Color::fromRGBA(rgba));
}

namespace {

std::vector<Annotation> pencil() {
    std::vector<Annotation> out;
    auto round = [&](std::vector<double> rgba, double width) {
        Annotation a = base(Tool::pencil, rgba);
        a.lineWidth = width;
        a.lineCapRound = true;
        out.push_back(std::move(a));
    };
    round({0.9, 0.1, 0.3, 1}, 4);
    round({0.27, 0.51, 0.96, 1}, 6);
    round({0.95, 0.75, 0.1, 1}, 8);
    // Built without the lambda above, so lineCapRound keeps the record's initial value here.
    Annotation outlined = base(Tool::pencil, {1, 1, 1, 1});
    outlined.lineWidth = 4;
    outlined.outlineWidth = 3;
    out.push_back(std::move(outlined));
    return out;
}

std::vector<Annotation> counter() {
    std::vector<Annotation> out;
    // The first element has to spell out std::vector<double>: it fixes the element type of the
    // list, and the second brace list is then converted to it.
    for (const auto &rgba : {std::vector<double>{0.9, 0.1, 0.3, 1}, {0.27, 0.51, 0.96, 1}}) {
        Annotation a = base(Tool::counter, rgba);
        a.counterScale = 1;
        out.push_back(std::move(a));
    }
    Annotation square = base(Tool::counter, {0.13, 0.14, 0.18, 1});
    square.isSquare = true;
    square.counterScale = 1.3;
    square.cornerRadius = 6;
    out.push_back(std::move(square));
    return out;
}

std::vector<Annotation> text() {
    std::vector<Annotation> out;
    Annotation standard = base(Tool::text, {1, 1, 1, 1});
    standard.fontWeight = 0.4;
    // AnnoPresetStore::find matches this literal as it stands and name() passes it on for
    // localisation, so changing the text affects both.
    standard.trackName = QStringLiteral("標準");
    out.push_back(std::move(standard));

    Annotation marker = base(Tool::text, {0.1, 0.1, 0.12, 1});
    marker.fontWeight = 0.4;
    marker.filled = true;
    marker.fillColor = Color::rgba(1, 0.86, 0.2, 1);
    marker.cornerRadius = 8;
    marker.trackName = QStringLiteral("黄マーカー箱");
    out.push_back(std::move(marker));

    Annotation outlined = base(Tool::text, {1, 1, 1, 1});
    outlined.fontWeight = 0.62;
    outlined.outlineWidth = 3;
    outlined.trackName = QStringLiteral("縁取り");
    out.push_back(std::move(outlined));

    Annotation rounded = base(Tool::text, {0.27, 0.51, 0.96, 1});
    rounded.fontFamily = QStringLiteral("__rounded__");
    rounded.fontWeight = 0.4;
    rounded.trackName = QStringLiteral("丸ゴシック青");
    out.push_back(std::move(rounded));
    return out;
}

std::vector<Annotation> callout() {
    std::vector<Annotation> out;
    Annotation blue = base(Tool::callout, {0.27, 0.51, 0.96, 1});
    blue.fontWeight = 0.4;
    blue.cornerRadius = 10;
    out.push_back(std::move(blue));

    Annotation dark = base(Tool::callout, {1, 1, 1, 1});
    dark.fontWeight = 0.4;
    dark.fillColor = Color::rgba(0.13, 0.14, 0.18, 1);
    dark.cornerRadius = 12;
    out.push_back(std::move(dark));

    Annotation yellow = base(Tool::callout, {1, 0.86, 0.2, 1});
    yellow.fontWeight = 0.5;
    yellow.cornerRadius = 6;
    yellow.outlineWidth = 2;
    out.push_back(std::move(yellow));
    return out;
}

} // namespace

std::vector<Annotation> list(Tool tool) {
    switch (tool) {
    case Tool::pencil:
        return pencil();
    case Tool::counter:
        return counter();
    case Tool::text:
        return text();
    case Tool::callout:
        return callout();
    // For the other tools the row consists of saved presets alone.
    default:
        return {};
    }
}

} // namespace pictavo::AnnoPresetBuiltins
