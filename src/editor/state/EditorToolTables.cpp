/*
 * Turns stored numbers and tool values into line heads, names and message text. Raw values from
 * outside are range-checked first, and lookups that find nothing end in a fixed fallback.
 */
#include "editor/state/EditorToolTables.h"

#include "document/presets/NextAnnotationStyle.h"
#include "foundation/Localization.h"

#include <QStringList>

namespace pictavo {

std::optional<LineEnd> LineEndInfo::fromRaw(std::int64_t raw) {
    // The raw value serves as the index, which works because allCases lists the heads in value
    // order from 0 to 4. So 2 gives triangle and 5 gives none. The negative check has to precede
    // the cast to an unsigned type, which would turn -1 into a huge index.
    if (raw < 0 || raw >= static_cast<std::int64_t>(allCases.size()))
        return std::nullopt;
    return allCases[static_cast<std::size_t>(raw)];
}

namespace EditorToolTables {

const std::set<Tool> &importNonAnnotationTools() {
    // Built on first call and shared afterwards, so callers may keep the reference.
    static const std::set<Tool> tools{Tool::select, Tool::crop};
    return tools;
}

QString importToolTable() {
    QStringList entries;
    // Entries follow the order of ToolInfo::allCases, and the import refusal set is the one
    // filter.
    for (Tool t : ToolInfo::allCases()) {
        if (importNonAnnotationTools().count(t))
            continue;
        entries << QStringLiteral("%1=%2")
                       .arg(ToolInfo::rawValue(t))
                       .arg(QString::fromLatin1(ToolInfo::caseName(t)));
    }
    return entries.join(QStringLiteral(", "));
}

const char *typeNameSource(Tool tool) {
    switch (tool) {
    case Tool::select:
        return "オブジェクト";
    case Tool::arrow:
        return "矢印";
    case Tool::line:
        return "直線";
    case Tool::leader:
        return "引き出し線";
    case Tool::pencil:
        return "ペン";
    case Tool::rect:
        return "四角形";
    case Tool::ellipse:
        return "楕円";
    case Tool::highlight:
        return "ハイライト";
    case Tool::blur:
        return "ぼかし";
    case Tool::counter:
        return "連番";
    case Tool::text:
        return "テキスト";
    case Tool::callout:
        return "吹き出し";
    case Tool::spotlight:
        return "スポットライト";
    case Tool::magnifier:
        return "拡大鏡";
    case Tool::crop:
        return "切り抜き";
    case Tool::object:
        return "アイコン";
    case Tool::triangle:
        return "三角形";
    case Tool::star:
        return "星";
    case Tool::polygon:
        return "多角形";
    case Tool::curve:
        return "曲線";
    case Tool::heart:
        return "ハート";
    case Tool::pen:
        return "ペン (多角形)";
    }
    // Reached just for a value that matches no case; it gives the same name as the select tool.
    return "オブジェクト";
}

QString typeName(Tool tool) {
    return LE(QString::fromUtf8(typeNameSource(tool)));
}

LineEnd savedHeadEnd(const Defaults &defaults) {
    return LineEndInfo::fromRaw(NextAnnotationStyle::savedHeadEnd(defaults))
        .value_or(LineEnd::triangle);
}

} // namespace EditorToolTables

} // namespace pictavo
