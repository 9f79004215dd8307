#pragma once

// The mixed document (200 annotations unless asked) the canvas benchmarks render: a 1440 x 900
// point capture at 2 pixels per point, rectangles, arrows, texts, counters, image objects,
// ellipses, pencils and highlights in turn, a knockout every 25, and a crop veil on top.
#include "canvas/state/CanvasDocument.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace pictavo::bench {

inline QByteArray pngOf(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

inline CanvasDocument mixedDocument(int count = 200) {
    QImage pixels(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(60, 110, 200));
    CanvasDocument doc(CapturedImage{pixels, QSizeF(1440, 900), false});
    doc.framing.bgKind = BGKind::solid;
    doc.framing.bgPadding = 0;
    doc.framing.bgShadowSpecs.clear();
    const Tool tools[] = {Tool::rect,   Tool::arrow,   Tool::text,   Tool::counter,
                          Tool::object, Tool::ellipse, Tool::pencil, Tool::highlight};
    std::vector<Annotation> list;
    for (int i = 0; i < count; ++i) {
        const double x = (i * 97) % 1300, y = (i * 53) % 800;
        Annotation a(tools[i % 8], {x, y}, {x + 120, y + 80}, Color::rgba(0.9, 0.2, 0.2));
        if (a.tool == Tool::text)
            a.text = "Label " + QString::number(i);
        if (a.tool == Tool::object)
            a.imagePNG = pngOf(240, 160, QColor::fromHsv(i % 360, 180, 220));
        if (a.tool == Tool::pencil)
            a.points = {{x, y}, {x + 40, y + 30}, {x + 120, y + 10}};
        a.knockout = i % 25 == 1;
        list.push_back(std::move(a));
    }
    list.push_back(Annotation(Tool::crop, {20, 20}, {1420, 880}, Color::rgba(1, 1, 1)));
    doc.setAnnotations(std::move(list));
    return doc;
}

} // namespace pictavo::bench
