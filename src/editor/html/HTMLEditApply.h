#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <nlohmann/json.hpp>

namespace pictavo {

struct Annotation;

// What the HTML edit sheet writes into its object, without a window. Lengths on the page are
// CSS pixels; the object may be drawn larger or smaller than its render, so the old padding is
// scaled by the object's size over its rendered size (1 when no size was recorded).
namespace HTMLEditApply {

// A still render of the edited HTML: `png` of `width` x `height` CSS pixels. The object keeps
// the spot of its old content (the top-left moved in by the old padding), loses its padding and
// any movie, and is as large as the render.
void still(Annotation &a, const QString &html, const QByteArray &png, double width, double height,
           double fps);

// A movie of the edited HTML: `cssW` x `cssH` CSS pixels including `padX` / `padY` on each side.
// The content stays where it was; the object grows by the new padding around it.
void animation(Annotation &a, const QString &html, const QString &moviePath, double cssW,
               double cssH, int padX, int padY, double duration, double fps);

// Where a conversion to native annotations puts the page's content: its origin on the canvas,
// the canvas points per CSS pixel and the page width to read the scene at, from the object's
// measured rectangle ("x", "y", "w"; absent: 0, 0, 400).
struct Conversion {
    QPointF origin;
    double scale = 1;
    double contentWidth = 0;
};
Conversion conversion(const Annotation &a, const nlohmann::json &rect);

} // namespace HTMLEditApply
} // namespace pictavo
