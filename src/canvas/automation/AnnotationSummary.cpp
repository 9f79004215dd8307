/*
 * Turns annotations into JSON objects for listing. debugAnnotationSummary picks the indices and
 * builds one object for each through summaryOf, which fetches the object id from the caller's
 * ObjectIds and formats colours with colorText. Several traits are written only when they are set
 * or differ from a usual value, so a reader has to treat such a missing key as absent or default.
 */
#include "canvas/automation/AnnotationSummary.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/painters/CounterPainter.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdio>

namespace pictavo::AnnotationSummary {

namespace {

using json = nlohmann::json;

constexpr qsizetype summaryTextLength = 12;

int summaryChannel(double component) {
    // Truncates instead of rounding: 0.5 gives 127.5 and so 127. The clamp keeps components
    // outside 0 to 1 within two hex digits.
    return std::clamp(static_cast<int>(component * 255), 0, 255);
}

json summaryOf(const Annotation &a, std::int64_t index, ObjectIds &ids) {
    json d{{"index", index},
           {"id", ids.debugUID(index)},
           {"tool", ToolInfo::caseName(a.tool)},
           {"fillKind", a.fillKind},
           {"strokeKind", a.strokeKind},
           {"filled", a.filled}};
    // Characters are grapheme clusters, so that a cut never splits a letter from its accent
    // or a surrogate pair.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, a.text);
    // cut starts at the full length and moves only when the twelfth cluster ends. It is a UTF-16
    // offset, as left() needs, while count is in clusters.
    qsizetype count = 0, cut = a.text.size();
    while (graphemes.toNextBoundary() >= 0) {
        ++count;
        if (count == summaryTextLength)
            cut = graphemes.position();
    }
    // Exactly twelve clusters stay whole; with thirteen, the first twelve are kept and an ellipsis
    // follows.
    if (count <= summaryTextLength) {
        d["text"] = a.text.toStdString();
    } else {
        d["text"] = (a.text.left(cut) + QChar(0x2026)).toStdString();
        d["textTruncated"] = true;
        d["textLength"] = count;
    }
    d["siMode"] = a.smartInvert.mode;
    d["siStyle"] = a.smartInvert.invertStyle;
    d["siSens"] = a.smartInvert.sensitivity;
    d["color"] = colorText(a.color);
    d["outlineW"] = a.outlineWidth;
    d["outline2W"] = a.outline2Width;
    d["strokeEnabled"] = a.strokeEnabled;
    if (a.fillColor)
        d["fillColor"] = colorText(*a.fillColor);
    if (!a.videoObjectPath.isEmpty())
        d["videoSrc"] = a.videoObjectPath.toStdString();
    if (!a.htmlSource.isEmpty())
        d["html"] = true;
    if (a.tool == Tool::counter) {
        d["number"] = a.number;
        d["label"] =
            (CounterPainter::counterNumberString(a.number, a.counterNumberStyle) + a.counterSuffix)
                .toStdString();
        if (a.counterValue)
            d["counterValue"] = *a.counterValue;
        if (!a.counterSuffix.isEmpty())
            d["counterSuffix"] = a.counterSuffix.toStdString();
    }
    if (a.clipAudioOn)
        d["clipAudioOn"] = true;
    if (!a.animKeys.empty())
        d["keys"] = a.animKeys.size();
    if (a.animLoop)
        d["loop"] = {{"period", a.animLoop->period},
                     {"count", a.animLoop->count},
                     {"alternate", a.animLoop->alternate},
                     {"delay", a.animLoop->delay}};
    // 15 has the bits of all four edges set, so the key appears only for another selection.
    if (a.strokeEdges != 15)
        d["strokeEdges"] = a.strokeEdges;
    if (!a.textRuns.empty())
        d["runs"] = a.textRuns.size();
    const QRectF bounds = AnnotationGeometry::annotationBounds(a);
    d["x"] = bounds.x();
    d["y"] = bounds.y();
    d["w"] = bounds.width();
    d["h"] = bounds.height();
    d["animTIn"] = a.animTIn;
    d["animTOut"] = a.animTOut;
    // A negative end gives no duration here; an end before the start gives 0 rather than a
    // negative length.
    if (a.animTOut >= 0)
        d["timelineDuration"] = std::max(a.animTOut - a.animTIn, 0.0);
    // A video source range takes precedence over the HTML duration for sourceDuration; with in 2
    // and out 5 it is 3.
    if (a.videoSrcIn >= 0) {
        d["videoSrcIn"] = a.videoSrcIn;
        d["videoSrcOut"] = a.videoSrcOut;
        d["sourceDuration"] = std::max(a.videoSrcOut - a.videoSrcIn, 0.0);
    } else if (a.htmlDuration > 0) {
        d["sourceDuration"] = a.htmlDuration;
    }
    if (a.htmlDuration > 0)
        d["htmlDuration"] = a.htmlDuration;
    return d;
}

} // namespace

std::string colorText(const Color &color) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X@%.2f", summaryChannel(color.red),
                  summaryChannel(color.green), summaryChannel(color.blue), color.alpha);
    return buffer;
}

json debugAnnotationSummary(CanvasView &view, ObjectIds &ids, std::optional<std::int64_t> only) {
    const auto &list = view.document().annotations();
    json items = json::array();
    if (only) {
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one.
        if (*only >= 0 && static_cast<std::size_t>(*only) < list.size())
            items.push_back(summaryOf(list[static_cast<std::size_t>(*only)], *only, ids));
        return items;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        items.push_back(summaryOf(list[i], static_cast<std::int64_t>(i), ids));
    return items;
}

} // namespace pictavo::AnnotationSummary
