/*
 * Builds window mode's pointer from the bundled camera SVG, drawn once in black and once in white.
 * Black copies shifted around the white one form the outline, and the finished cursor is kept for
 * the rest of the process. A missing or unreadable icon gives the crosshair instead.
 */
#include "capture/flows/SelectionCursors.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>

namespace pictavo::SelectionCursors {

namespace {

// Tints by replacing text in the SVG source before parsing it. Returns a null image when the SVG
// does not parse, which the caller must test for.
QImage cameraGlyph(const QByteArray &svg, const char *colour, int side, int strokeBoost) {
    QByteArray tinted = svg;
    tinted.replace("currentColor", colour);
    if (strokeBoost > 0)
        tinted.replace("stroke-width=\"2\"",
                       "stroke-width=\"" + QByteArray::number(2 + strokeBoost) + "\"");
    QSvgRenderer renderer(tinted);
    QImage glyph(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so it is cleared before anything is blended onto
    // it.
    glyph.fill(Qt::transparent);
    if (!renderer.isValid())
        return {};
    QPainter p(&glyph);
    renderer.render(&p);
    return glyph;
}

QCursor makeCameraCursor() {
    QFile file(QStringLiteral(":/icons/lucide/camera.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return QCursor(Qt::CrossCursor);
    const QByteArray svg = file.readAll();
    constexpr int side = 19, pad = 3;
    const QImage black = cameraGlyph(svg, "black", side, 0);
    const QImage white = cameraGlyph(svg, "white", side, 0);
    if (black.isNull() || white.isNull())
        return QCursor(Qt::CrossCursor);
    QImage cursor(side + 2 * pad, side + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    cursor.fill(Qt::transparent);
    QPainter p(&cursor);
    constexpr double d = 1.2;
    // The eight offsets run from 1.8 to 4.2, inside the 3-pixel padding. White goes on last, or
    // the black copies would cover it.
    const std::array<QPointF, 8> offsets{{{pad - d, pad - d},
                                          {pad + d, pad - d},
                                          {pad - d, pad + d},
                                          {pad + d, pad + d},
                                          {pad - d, pad},
                                          {pad + d, pad},
                                          {pad, pad - d},
                                          {pad, pad + d}}};
    for (QPointF o : offsets)
        p.drawImage(o, black);
    p.drawImage(QPointF(pad, pad), white);
    p.end();
    // The image is 19 + 2 * 3 = 25 pixels square, so the hot spot is pixel 12, the exact middle.
    return QCursor(QPixmap::fromImage(cursor), cursor.width() / 2, cursor.height() / 2);
}

} // namespace

const QCursor &camera() {
    static const QCursor cursor = makeCameraCursor();
    return cursor;
}

} // namespace pictavo::SelectionCursors
