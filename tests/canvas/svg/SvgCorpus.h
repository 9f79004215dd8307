#pragma once

#include "SvgTestSupport.h"

#include "document/Annotation.h"
#include "document/paint/GradientSpecOps.h"

#include <QBuffer>
#include <QPainter>

namespace pictavo::test {

// The corpus the outside readers check: one document per tool, a 4 x 4 grid of one annotation
// per paint kind (solid, gradient, mesh, image) and shadow kind (none, drop, hard, inner).
inline constexpr Tool corpusTools[] = {
    Tool::rect,      Tool::ellipse, Tool::triangle, Tool::star,   Tool::polygon,   Tool::heart,
    Tool::highlight, Tool::arrow,   Tool::line,     Tool::leader, Tool::curve,     Tool::pencil,
    Tool::text,      Tool::counter, Tool::callout,  Tool::blur,   Tool::magnifier, Tool::object};

inline constexpr ShadowSpec::Kind corpusShadows[] = {ShadowSpec::Kind::drop, ShadowSpec::Kind::hard,
                                                     ShadowSpec::Kind::inner};
inline constexpr double cellW = 150, cellH = 110;

inline QByteArray corpusPNG(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(250, 200, 40));
    {
        QPainter p(&image);
        p.fillRect(0, 0, w / 2, h / 2, QColor(30, 120, 220));
    }
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

// paintKind 0...3 is solid, gradient, mesh, image; shadow 0 is none, 1...3 corpusShadows.
inline Annotation corpusAnnotation(Tool tool, int paintKind, int shadow) {
    const double x = 20 + paintKind * cellW, y = 20 + shadow * cellH;
    Annotation a(tool, {x, y}, {x + 100, y + 60}, Color::rgba(0.85, 0.15, 0.2));
    a.lineWidth = 4;
    const std::vector<GradientStop> stops{makeGradientStop(Color::rgba(0.1, 0.3, 0.9), 0),
                                          makeGradientStop(Color::rgba(0.95, 0.8, 0.1), 1)};
    a.strokeKind = a.fillKind = paintKind;
    a.strokeGradientStops = a.fillGradientStops = stops;
    a.gradientAngle = 30;
    a.filled = ToolInfo::isShape(tool) || tool == Tool::callout || tool == Tool::counter;
    a.fillColor = Color::rgba(0.2, 0.7, 0.4);
    switch (tool) {
    case Tool::arrow:
    case Tool::line:
        a.lineWidth = 8;
        a.end = {x + 100, y + 50};
        break;
    case Tool::leader:
        a.lineWidth = 6;
        a.end = {x + 100, y + 50};
        a.points = {a.start, {x + 60, y}, a.end}; // every vertex
        break;
    case Tool::curve:
        a.lineWidth = 6;
        a.points = {{x + 30, y - 10}, {x + 70, y + 70}};
        break;
    case Tool::pencil:
        a.lineWidth = 6;
        a.points = {{x, y}, {x + 30, y + 40}, {x + 60, y + 10}, {x + 100, y + 50}};
        break;
    case Tool::text:
        a.text = QStringLiteral("Ag <&>");
        a.fontSize = 28;
        a.end = a.start;
        break;
    case Tool::counter:
        a.start = {x + 40, y + 35};
        a.number = 7;
        a.counterScale = 1.5;
        break;
    case Tool::callout:
        a.text = QStringLiteral("Hi \"there\"");
        a.fontSize = 20;
        a.calloutTail = {x + 10, y + 85};
        break;
    case Tool::object:
        a.imagePNG = corpusPNG(60, 40);
        break;
    default:
        break;
    }
    if (shadow > 0) {
        ShadowSpec s;
        s.type = corpusShadows[shadow - 1];
        s.offsetX = 3;
        s.offsetY = 5;
        s.blur = 4;
        s.opacity = 0.6;
        a.shadowsOn = true;
        a.shadows = {s};
    }
    return a;
}

// The tools whose emitters write vectors; the rest are patches whatever their style.
inline bool hasVectorForm(Tool tool) {
    if (ToolInfo::isShape(tool))
        return true;
    switch (tool) {
    case Tool::arrow:
    case Tool::line:
    case Tool::leader:
    case Tool::curve:
    case Tool::pencil:
    case Tool::text:
    case Tool::counter:
    case Tool::callout:
    case Tool::highlight:
        return true;
    default:
        return false;
    }
}

// Whether the corpus cell becomes a raster patch: no emitter, a mesh or image paint, or an
// inner shadow.
inline bool expectPatch(Tool tool, int paintKind, int shadow) {
    return !hasVectorForm(tool) || paintKind >= 2 || shadow == 3;
}

// The document of `tool`'s cells on a capture of `density` pixels per point; with
// `vectorCellsOnly`, of the cells that stay vectors in the SVG.
inline CanvasDocument corpusDocument(Tool tool, int density = 1, bool vectorCellsOnly = false) {
    CanvasDocument doc = svgDocument(int(20 + 4 * cellW), int(20 + 4 * cellH), density);
    std::vector<Annotation> list;
    for (int shadow = 0; shadow < 4; ++shadow)
        for (int kind = 0; kind < 4; ++kind)
            if (!vectorCellsOnly || !expectPatch(tool, kind, shadow))
                list.push_back(corpusAnnotation(tool, kind, shadow));
    doc.setAnnotations(std::move(list));
    return doc;
}

} // namespace pictavo::test
