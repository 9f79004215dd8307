#pragma once

#include "canvas/icons/ObjectSource.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QStringList>
#include <optional>

namespace pictavo::ContactSheet {

// One PNG of the icons matching a query, each in a 150 × 150 cell with its name under it (the
// first 18 characters), six cells a row, so that an agent can pick an icon by eye. Cursor
// sheets list the cursors whose label holds the query (the limit does not shorten them).
struct Sheet {
    QByteArray png;
    QStringList names; // in sheet order, in full
    QImage image;
};

inline constexpr int cell = 150;
inline constexpr int columnsMax = 6;
inline constexpr int labelCharacters = 18;

// Tint of the icons and colour of the labels over `bg`: light backgrounds (HSB brightness above
// 0.5, or no RGB form) get dark icons (white 0.1, labels 0.35), dark ones light icons (0.95,
// labels 0.75).
struct Colors {
    bool light;
    double tint;
    double label;
};
Colors colorsFor(const QColor &bg);

// The label drawn under a name.
QString labelFor(const QString &name);

// Nothing when no icon matches, the limit is below 1, or the image cannot be made.
std::optional<Sheet> catalogPNG(ObjectSource source, const QString &query, int limit,
                                const QColor &bg = Qt::white);

} // namespace pictavo::ContactSheet
