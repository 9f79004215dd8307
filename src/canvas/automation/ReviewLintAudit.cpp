#include "canvas/automation/ReviewLintAudit.h"

#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "document/geometry/LineSilhouette.h"
#include "foundation/geometry/Geo.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ReviewLint {

namespace {

using json = nlohmann::json;

constexpr std::size_t kMaxAuditEdges = 3000;
constexpr int kOpaqueAlpha = 17;

bool isAuditedLine(const Annotation &a) {
    const bool line = a.tool == Tool::arrow || a.tool == Tool::line || a.tool == Tool::leader ||
                      a.tool == Tool::curve;
    return line && a.dashStyle != 1 && a.dashStyle != 2;
}

bool isFootage(const Annotation &a) {
    return !a.videoObjectPath.isEmpty() && a.videoSrcIn >= 0 && a.htmlSource.isEmpty();
}

double auditRound1(double v) {
    return std::round(v * 10) / 10;
}

} // namespace

BackgroundRemovalHook &backgroundRemoval() {
    static BackgroundRemovalHook hook;
    return hook;
}

int selfCrossings(const PolygonSet &polygons) {
    std::vector<std::pair<Vec2, Vec2>> edges;
    for (const Polygon &polygon : polygons) {
        if (polygon.size() <= 2)
            continue;
        for (std::size_t k = 0; k < polygon.size(); ++k)
            edges.emplace_back(polygon[k], polygon[(k + 1) % polygon.size()]);
    }
    if (edges.empty() || edges.size() >= kMaxAuditEdges)
        return 0;
    int crossings = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Vec2 p = edges[i].first, r = edges[i].second - p;
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const Vec2 q = edges[j].first, s = edges[j].second - q;
            const double denom = r.x * s.y - r.y * s.x;
            if (std::abs(denom) < 1e-12)
                continue;
            const Vec2 qp = q - p;
            const double t = (qp.x * s.y - qp.y * s.x) / denom;
            const double u = (qp.x * r.y - qp.y * r.x) / denom;
            if (t > 1e-6 && t < 0.999999 && u > 1e-6 && u < 0.999999)
                ++crossings;
        }
    }
    return crossings;
}

json debugAudit(const CanvasDocument &document) {
    const auto &list = document.annotations();
    json out = json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Annotation &a = list[i];
        if (!isAuditedLine(a))
            continue;
        const LineSilhouette silhouette = lineSilhouette(a, &list, i);
        int outer = 0;
        double minArea = 0;
        for (const Polygon &polygon : silhouette.fill) {
            const double area = Geo::signedArea(polygon);
            if (area > 1)
                ++outer;
            const double magnitude = std::abs(area);
            if (magnitude > 0.001 && (minArea == 0 || magnitude < minArea))
                minArea = magnitude;
        }
        out.push_back({{"index", i},
                       {"tool", ToolInfo::caseName(a.tool)},
                       {"selfX", selfCrossings(silhouette.fill)},
                       {"outer", outer},
                       {"minArea", minArea},
                       {"neckGap", lineNeckGap(a, silhouette.fill)},
                       {"w0", a.lineWidth},
                       {"w1", a.widthEnd},
                       {"ds", a.dashStyle},
                       {"hs", a.headStart},
                       {"he", a.headEnd},
                       {"hss", a.headStartSize},
                       {"hes", a.headEndSize},
                       {"cap", a.lineCapRound},
                       {"pts", a.points.size()},
                       {"fellBack", silhouette.fellBack}});
    }
    return out;
}

json debugClearAll(CanvasDocument &document, bool keepFootage) {
    const auto &list = document.annotations();
    std::vector<Annotation> kept;
    if (keepFootage)
        std::copy_if(list.begin(), list.end(), std::back_inserter(kept), isFootage);
    const std::size_t before = list.size(), keptCount = kept.size();
    if (before > 0)
        document.recordUndo();
    document.setAnnotations(std::move(kept));
    const bool hadAnchor = document.selectedAnchor.has_value();
    document.setSelection({});
    document.selectedAnchor.reset();
    document.framing.cardLayerIndex =
        std::min<std::int64_t>(document.framing.cardLayerIndex, std::int64_t(keptCount));
    if (document.onSelectionChanged)
        document.onSelectionChanged();
    if (document.onChromeChanged && hadAnchor)
        document.onChromeChanged();
    json reply{{"ok", true}, {"removed", before - keptCount}, {"annotations", keptCount}};
    if (keptCount > 0) {
        reply["keptFootage"] = keptCount;
        reply["note"] = "kept " + std::to_string(keptCount) +
                        " footage clip(s) (the actual video). Pass all:true to remove those too";
    }
    return reply;
}

json debugFaceRect(const CanvasDocument &document, const BackgroundRemovalHook &hook) {
    const QImage &bitmap = document.image().cgImage;
    const QSizeF size = document.image().pointSize;
    json faces = json::array();
    if (hook.faceRects && bitmap.width() > 0 && bitmap.height() > 0) {
        const double sx = size.width() / bitmap.width(), sy = size.height() / bitmap.height();
        for (const QRect &r : hook.faceRects(bitmap))
            faces.push_back({{"x", auditRound1(r.x() * sx)},
                             {"y", auditRound1(r.y() * sy)},
                             {"w", auditRound1(r.width() * sx)},
                             {"h", auditRound1(r.height() * sy)}});
    }
    const bool found = !faces.empty();
    return {{"ok", found},
            {"faces", std::move(faces)},
            {"note", found ? "顔bbox。ここに文字を被せない(意図的でなければ)。" : "顔を検出できず"}};
}

json debugSubjectRect(const CanvasDocument &document, const BackgroundRemovalHook &hook) {
    const auto failed = [](const char *error) { return json{{"ok", false}, {"error", error}}; };
    const QImage &bitmap = document.image().cgImage;
    const std::optional<QImage> cut =
        hook.removeBackground ? hook.removeBackground(bitmap) : std::nullopt;
    if (!cut || cut->isNull())
        return failed("前景検出できず");
    if (cut->width() < 2 || cut->height() < 2)
        return failed("サイズ不正");
    const QImage pixels = cut->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull())
        return failed("ctx");
    int x0 = pixels.width(), x1 = -1, y0 = pixels.height(), y1 = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar *row = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x) {
            if (row[4 * x + 3] < kOpaqueAlpha)
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0)
        return failed("前景なし");
    const QSizeF size = document.image().pointSize;
    const double sx = size.width() / pixels.width(), sy = size.height() / pixels.height();
    // QImage rows run from the top, as the document's y does: the box is not mirrored.
    return {{"ok", true},
            {"x", auditRound1(sx * x0)},
            {"y", auditRound1(sy * y0)},
            {"w", auditRound1(sx * (x1 - x0 + 1))},
            {"h", auditRound1(sy * (y1 - y0 + 1))},
            {"note", "人物(前景)のbbox。顔は概ね上部。ここを避けて文字を置くか、体の下部に意図的に重ねる。"}};
}

} // namespace pictavo::ReviewLint
