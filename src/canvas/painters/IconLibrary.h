#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

namespace pictavo {

struct Annotation;
struct PaintCall;

// Image objects drawn from the icon sets (canvas/icons): the bundled Lucide outline icons (ISC
// licence), the emoji collection (the colour emoji font through EmojiSet until the collection
// has been loaded), the cursor set (labels mapped onto Lucide icons) and platform symbol names
// mapped onto Lucide through one bundled table. Every icon renders through IconSet.
namespace IconLibrary {

// A Lucide icon rendered at `sizePx` square in `color`, at its own stroke width (24-unit
// grid) unless `strokeWidth` is given; null when there is no such icon.
QImage lucide(const QString &name, const QColor &color, double sizePx,
              std::optional<double> strokeWidth = std::nullopt);
bool hasLucide(const QString &name);

// The Lucide icon a platform symbol name maps to, if any.
std::optional<QString> lucideForSymbol(const QString &symbol);
// A platform symbol drawn through its Lucide stand-in; null when the table has no entry.
QImage symbolImage(const QString &symbol, const QColor &color, double sizePx);

// The Lucide icon of a cursor object: the row whose label is `objectID`, else row `objectKind`
// (0 … 9); nothing otherwise.
std::optional<QString> cursorIcon(const QString &objectID, std::int64_t objectKind);

// The icon of an icon object (no imagePNG) for a box of `sizePx`, or null.
QImage objectIcon(const Annotation &a, double sizePx);

// The body painter of icon objects: the icon stretched over the box (rect), clipped to the mask
// shape, at the call's alpha, rendered at the painter's pixel scale.
void paintIconObject(const PaintCall &call);

} // namespace IconLibrary
} // namespace pictavo
