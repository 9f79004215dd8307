#pragma once

#include "terminal/view/TextRunStyle.h"

#include <QFont>
#include <optional>

namespace pictavo::term {

// The faces the grid is drawn with; `wide` sets double-width characters when present.
struct TerminalFontSet {
    QFont normal;
    QFont bold;
    QFont italic;
    QFont boldItalic;
    std::optional<QFont> wide;

    // The four faces of one family at one size.
    static TerminalFontSet of(const QFont &normal);
    const QFont &face(RunFace face) const;
};

} // namespace pictavo::term
