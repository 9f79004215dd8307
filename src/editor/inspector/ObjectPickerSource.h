#pragma once

#include "canvas/icons/ObjectSource.h"

#include <QImage>
#include <QStringList>
#include <functional>
#include <optional>

namespace pictavo {

// Where the object picker's names and swatch pictures come from. The standard source reads the
// outline icons, the emoji set and the symbol table the canvas stamps from; tests install a
// store that loads late.
struct ObjectPickerSource {
    std::function<QStringList()> lucideNames;
    // Whether reading the emoji set has been attempted; prefetchEmoji starts it (the store posts
    // "pictavo.iconsReady" when done); emojiNames is none while the set is unavailable.
    std::function<bool()> emojiAttempted;
    std::function<void()> prefetchEmoji;
    std::function<std::optional<QStringList>()> emojiNames;
    // The symbol names held so far (empty until loaded) and the request to load them.
    std::function<QStringList()> symbolNames;
    std::function<void()> prefetchSymbols;
    // A swatch picture of about `px` pixels: outline icons, symbols and cursors tinted in
    // `tint`, emoji in their own colours; null when there is none.
    std::function<QImage(ObjectSource source, const QString &name, std::int64_t cursorKind,
                         const QColor &tint, double px)>
        image;
    // Whether `image` for that source is slow enough to draw on a background thread (it must
    // then be safe to call there); empty: every picture is drawn on the main thread.
    std::function<bool(ObjectSource source)> drawnInBackground;

    static ObjectPickerSource standard();
};

} // namespace pictavo
