/*
 * Supplies the editor's colours, fonts and sheet palette from one place. Each colour is a function
 * returning a reference to a constant that is built on the first call, and the fixed-pitch font is
 * likewise chosen once and kept. sheetPalette is put together from these colours, so a change to
 * one of them also reaches the sheets that use it.
 */
#include "kit/theme/EditorTheme.h"

#include "platform/UiFont.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace pictavo::EditorTheme {

namespace {
QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}
} // namespace

// Defines one accessor per colour. The function-local static is built when first asked for, so a
// colour can be used during another file's static initialisation, and the returned reference stays
// valid while the program runs normally. The commas within rgb(...) do not split the macro's
// arguments because they stand inside parentheses.
#define PICTAVO_THEME_COLOUR(name, value)                                                          \
    const QColor &name() {                                                                         \
        static const QColor c = value;                                                             \
        return c;                                                                                  \
    }

PICTAVO_THEME_COLOUR(text, rgb(242, 242, 245))
PICTAVO_THEME_COLOUR(textDim, rgb(166, 168, 176))
PICTAVO_THEME_COLOUR(textFaint, rgb(150, 154, 165))
PICTAVO_THEME_COLOUR(disabledText, rgb(114, 117, 126))
PICTAVO_THEME_COLOUR(disabledFill, rgb(41, 42, 48))
PICTAVO_THEME_COLOUR(accent, rgb(10, 132, 255))
PICTAVO_THEME_COLOUR(actionFill, rgb(8, 115, 220))
PICTAVO_THEME_COLOUR(selRing, rgb(94, 157, 255))
PICTAVO_THEME_COLOUR(focus, rgb(142, 197, 255))
PICTAVO_THEME_COLOUR(warning, rgb(233, 186, 117))
PICTAVO_THEME_COLOUR(error, rgb(242, 141, 145))
PICTAVO_THEME_COLOUR(hover, rgb(60, 62, 70))
PICTAVO_THEME_COLOUR(card, rgb(37, 37, 39))
PICTAVO_THEME_COLOUR(titleBg, rgb(37, 37, 39))
PICTAVO_THEME_COLOUR(panelBg, rgb(34, 34, 36))
PICTAVO_THEME_COLOUR(railBg, rgb(32, 32, 34))
PICTAVO_THEME_COLOUR(imageFooterBg, rgb(33, 33, 35))
PICTAVO_THEME_COLOUR(timelineBg, rgb(29, 29, 31))
PICTAVO_THEME_COLOUR(transportBg, rgb(28, 28, 30))
PICTAVO_THEME_COLOUR(canvasMat, rgb(23, 23, 25))
PICTAVO_THEME_COLOUR(storageTrack, rgb(23, 23, 25))
PICTAVO_THEME_COLOUR(storageSelected, rgb(58, 58, 62))
PICTAVO_THEME_COLOUR(segmentedBg, rgb(25, 25, 27))
PICTAVO_THEME_COLOUR(segSelected, rgb(57, 57, 61))
PICTAVO_THEME_COLOUR(track, rgb(72, 74, 82))
PICTAVO_THEME_COLOUR(field, rgb(48, 48, 51))
PICTAVO_THEME_COLOUR(hair, QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.08f))

#undef PICTAVO_THEME_COLOUR

const QColor &chip() {
    // Returns the very object of field(), so the two cannot drift apart; fieldBorder and hair are
    // tied in the same way.
    return field();
}
const QColor &fieldBorder() {
    return hair();
}

const QFont &mono() {
    // The search runs once, on the first call; fonts installed later are not considered.
    static const QFont f = [] {
        // The platform's fixed font first; where it resolves to a proportional face (a fresh
        // font set, a generic name fontconfig maps elsewhere), the first installed face that
        // really is fixed-pitch: code and key caps must line up.
        const auto fixed = [](const QString &family) {
            QFont m = UiFont::family(family, 12, QFont::Normal);
            m.setStyleHint(QFont::Monospace);
            m.setFixedPitch(true);
            return m;
        };
        // Only the family of the system's fixed font is taken; its size gives way to the 12 set
        // above.
        const QFont preferred = fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        // QFontInfo describes the face Qt actually matched. Asking the QFont itself would only
        // return the fixed-pitch request made above, which is always true.
        if (QFontInfo(preferred).fixedPitch())
            return preferred;
        for (const char *family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono",
                                   "Nimbus Mono PS", "monospace"}) {
            // The candidates are tried in order and the first one that resolves to a fixed-pitch
            // face wins; a missing family is replaced by Qt and then has to pass the same test.
            const QFont candidate = fixed(QString::fromLatin1(family));
            if (QFontInfo(candidate).fixedPitch())
                return candidate;
        }
        // With no fixed-pitch face found, the platform's choice is used even though it is
        // proportional.
        return preferred;
    }();
    return f;
}

QFont font(double size, QFont::Weight weight) {
    return UiFont::system(size, weight);
}

// The palette is a copy, so the caller's own is untouched and roles not set here keep their
// colours. setColor without a colour group sets all groups, so disabled text also takes the normal
// text colour.
QPalette sheetPalette(QPalette base) {
    base.setColor(QPalette::Window, panelBg());
    base.setColor(QPalette::Base, card());
    base.setColor(QPalette::Text, text());
    base.setColor(QPalette::WindowText, text());
    base.setColor(QPalette::Button, card());
    base.setColor(QPalette::ButtonText, text());
    return base;
}

} // namespace pictavo::EditorTheme
