/*
 * Chooses the names shown for annotations and tools, going from the most specific source to the
 * most general. Results come from the annotation's own content or text first, then from per-tool
 * tables, with the tool's case name as the last resort.
 */
#include "editor/state/EditorLabels.h"

#include "editor/state/EditorToolTables.h"
#include "foundation/Localization.h"

namespace pictavo::EditorLabels {

// The content checks run in a fixed order, so an object holding both HTML and an image is named
// HTML. An object with none of the three falls through to the tool's own names.
DisplayKind displayKind(const std::optional<Annotation> &annotation, Tool tool) {
    if (tool == Tool::object && annotation) {
        if (!annotation->htmlSource.isEmpty())
            return {QStringLiteral("HTML"), QStringLiteral("HTML"),
                    QStringLiteral("curlybraces.square")};
        if (!annotation->videoObjectPath.isEmpty())
            return {LE("動画"), QStringLiteral("VIDEO"), QStringLiteral("video")};
        if (annotation->imagePNG)
            return {LE("画像"), QStringLiteral("IMAGE"), QStringLiteral("photo")};
    }
    return {EditorToolTables::typeName(tool),
            QString::fromLatin1(ToolInfo::caseName(tool)).toUpper(),
            QString::fromLatin1(ToolInfo::symbol(tool))};
}

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a newly added tool.
const char *videoRowLabelSource(Tool tool) {
    switch (tool) {
    case Tool::arrow:
        return "矢印";
    case Tool::line:
        return "線";
    case Tool::rect:
        return "四角";
    case Tool::ellipse:
        return "楕円";
    case Tool::triangle:
        return "三角";
    case Tool::star:
        return "星";
    case Tool::polygon:
        return "多角形";
    case Tool::heart:
        return "ハート";
    case Tool::pencil:
        return "ペン";
    case Tool::counter:
        return "番号";
    case Tool::highlight:
        return "ハイライト";
    case Tool::blur:
        return "モザイク";
    case Tool::magnifier:
        return "拡大鏡";
    case Tool::object:
        return "オブジェクト";
    case Tool::spotlight:
        return "スポット";
    case Tool::curve:
        return "曲線";
    case Tool::leader:
        return "引き出し";
    // Text and callout have no entry because videoRowLabel answers for them before it asks this
    // table.
    case Tool::select:
    case Tool::crop:
    case Tool::pen:
    case Tool::text:
    case Tool::callout:
        return nullptr;
    }
    return nullptr;
}

QString videoRowLabel(const Annotation &annotation) {
    if (!annotation.trackName.isEmpty())
        return LE(annotation.trackName);
    // The user's own words are shown as written; just the placeholder for empty text goes through
    // localisation.
    if (annotation.tool == Tool::text || annotation.tool == Tool::callout)
        return annotation.text.isEmpty() ? LE("テキスト") : annotation.text;
    if (const char *label = videoRowLabelSource(annotation.tool))
        return LE(QString::fromUtf8(label));
    return QString::fromLatin1(ToolInfo::caseName(annotation.tool));
}

} // namespace pictavo::EditorLabels
