/*
 * Derives the bold, italic and bold-italic faces from one normal font and picks the face for a
 * run.
 */
#include "terminal/view/draw/TerminalFontSet.h"

namespace pictavo::term {

TerminalFontSet TerminalFontSet::of(const QFont &normal) {
    TerminalFontSet set;
    set.normal = normal;
    set.bold = normal;
    set.bold.setBold(true);
    set.italic = normal;
    set.italic.setItalic(true);
    set.boldItalic = set.bold;
    set.boldItalic.setItalic(true);
    return set;
}

const QFont &TerminalFontSet::face(RunFace face) const {
    switch (face) {
    case RunFace::bold:
        return bold;
    case RunFace::italic:
        return italic;
    case RunFace::boldItalic:
        return boldItalic;
    case RunFace::wide:
        // `of` leaves `wide` empty, so wide runs are drawn in the normal face until a caller sets
        // one.
        return wide ? *wide : normal;
    case RunFace::normal:
        break;
    }
    return normal;
}

} // namespace pictavo::term
