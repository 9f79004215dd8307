/*
 * Supplies the timeline's colours as shared constants reached through functions. Some forward to
 * the editor theme or to another colour here, some hold their own value in a function-local
 * static, and some are tints made from a base colour with withAlpha(). The statics are built on
 * first call, which lets one colour use another without depending on initialisation order between
 * source files.
 */
#include "video/timeline/TLTheme.h"

#include "kit/theme/EditorTheme.h"

namespace pictavo::TLTheme {

namespace {
// `w` is a grey level, not only white: 1 gives white and 0 gives black. Both arguments run from 0
// to 1.
QColor white(double w, double a) {
    return QColor::fromRgbF(float(w), float(w), float(w), float(a));
}
} // namespace

const QColor &panelBg() {
    return EditorTheme::timelineBg();
}

const QColor &toolbarBg() {
    return EditorTheme::transportBg();
}

const QColor &minimapBg() {
    // The same object as panelBg(), so the two backgrounds cannot differ unless one gets its own
    // colour.
    return EditorTheme::timelineBg();
}

const QColor &sideBg() {
    return EditorTheme::imageFooterBg();
}

const QColor &hairline() {
    // The three hairlines differ only in opacity, from 0.06 to 0.08, and take on the shade of
    // whatever lies beneath.
    static const QColor c = white(1, 0.07);
    return c;
}

const QColor &hairlineSoft() {
    static const QColor c = white(1, 0.06);
    return c;
}

const QColor &hairlineRuler() {
    static const QColor c = white(1, 0.08);
    return c;
}

const QColor &textPrimary() {
    return EditorTheme::text();
}

const QColor &textSecondary() {
    return EditorTheme::textDim();
}

const QColor &textTertiary() {
    return EditorTheme::textFaint();
}

const QColor &brand() {
    return EditorTheme::accent();
}

const QColor &brandText() {
    return EditorTheme::focus();
}

const QColor &annPurple() {
    // Also the base of annBorder(), so a change here recolours that border too.
    static const QColor c = QColor(134, 112, 172);
    return c;
}

const QColor &annPurpleIcon() {
    static const QColor c = QColor(175, 157, 218);
    return c;
}

const QColor &annPurpleText() {
    static const QColor c = QColor(199, 179, 228);
    return c;
}

const QColor &bgmGreen() {
    // The base of both audio area fills, bgmFill() and bgmBorder(), and the very colour of
    // vuGreen(). Changing it recolours the level meters along with the audio rows.
    static const QColor c = QColor(91, 144, 123);
    return c;
}

const QColor &bgmGreenWave() {
    static const QColor c = QColor(124, 186, 161);
    return c;
}

const QColor &playhead() {
    static const QColor c = QColor(250, 130, 111);
    return c;
}

const QColor &playheadYellow() {
    // vuYellow() returns this object, so the meters follow any change made here.
    static const QColor c = QColor(255, 204, 0);
    return c;
}

const QColor &audioIconBlue() {
    static const QColor c = QColor(109, 159, 216);
    return c;
}

const QColor &mixerChTitleBlue() {
    static const QColor c = QColor(143, 188, 245);
    return c;
}

const QColor &laneBg() {
    static const QColor c = white(1, 0.02);
    return c;
}

const QColor &clipBorder() {
    static const QColor c = white(1, 0.16);
    return c;
}

const QColor &clipBg() {
    static const QColor c = QColor(35, 35, 39);
    return c;
}

const QColor &clipTileSeparator() {
    // Black at 30%, which darkens what is under it instead of lightening it.
    static const QColor c = white(0, 0.3);
    return c;
}

const QColor &clipRowDivider() {
    static const QColor c = white(0, 0.5);
    return c;
}

const QColor &audioAreaFill() {
    // The selected variant below uses the same green at 0.24, so selection only raises the
    // opacity.
    static const QColor c = withAlpha(bgmGreen(), 0.16);
    return c;
}

const QColor &audioAreaFillSel() {
    static const QColor c = withAlpha(bgmGreen(), 0.24);
    return c;
}

const QColor &waveBlue() {
    // A separate object with the same components as bgmGreenWave(). To keep the two waveforms
    // alike, change both.
    static const QColor c = QColor(124, 186, 161);
    return c;
}

const QColor &waveBlueSel() {
    static const QColor c = QColor(181, 217, 198);
    return c;
}

const QColor &volumeLine() {
    static const QColor c = white(1, 0.75);
    return c;
}

const QColor &annBorder() {
    static const QColor c = withAlpha(annPurple(), 0.7);
    return c;
}

const QColor &bgmFill() {
    // Carries its own opacity of 0.1. A caller that passes it through withAlpha() replaces that
    // value and keeps only the green.
    static const QColor c = withAlpha(bgmGreen(), 0.1);
    return c;
}

const QColor &bgmBorder() {
    static const QColor c = withAlpha(bgmGreen(), 0.45);
    return c;
}

const QColor &trimBracket() {
    static const QColor c = white(1, 0.22);
    return c;
}

const QColor &fadeKnobBg() {
    static const QColor c = QColor(58, 58, 61);
    return c;
}

const QColor &fadeKnobRing() {
    static const QColor c = white(1, 0.65);
    return c;
}

const QColor &fadeWedgeFill() {
    static const QColor c = white(0, 0.45);
    return c;
}

const QColor &fadeWedgeLine() {
    static const QColor c = white(1, 0.8);
    return c;
}

const QColor &keyFill() {
    static const QColor c = QColor(255, 255, 255);
    return c;
}

const QColor &keyBorder() {
    static const QColor c = white(0, 0.45);
    return c;
}

const QColor &selRing() {
    // Returns the brand object itself, whereas selGlow() below keeps a translucent copy taken on
    // its first call.
    return brand();
}

const QColor &selGlow() {
    static const QColor c = withAlpha(brand(), 0.25);
    return c;
}

const QColor &ghostBorder() {
    static const QColor c = white(1, 0.35);
    return c;
}

const QColor &srcEndLine() {
    static const QColor c = white(1, 0.3);
    return c;
}

const QColor &tickColor() {
    static const QColor c = white(1, 0.22);
    // Equal to trimBracket() in value but held separately, so either can change alone.
    return c;
}

const QColor &badgeText() {
    static const QColor c = white(1, 0.45);
    return c;
}

const QColor &badgeMutedOn() {
    static const QColor c = QColor(255, 149, 0);
    return c;
}

const QColor &lockIcon() {
    static const QColor c = white(1, 0.28);
    return c;
}

const QColor &eyeIcon() {
    static const QColor c = white(1, 0.55);
    return c;
}

const QColor &vuGreen() {
    return bgmGreen();
}

const QColor &vuYellow() {
    return playheadYellow();
}

const QColor &vuRed() {
    static const QColor c = QColor(255, 59, 48);
    return c;
}

const QColor &vuOff() {
    // Opaque, unlike the translucent whites, so what lies behind does not show through.
    static const QColor c = QColor(42, 42, 46);
    return c;
}

const QColor &faderTrack() {
    // Translucent, so the slider bar blends with its background.
    static const QColor c = white(1, 0.14);
    return c;
}

const QColor &faderKnob() {
    // Opaque, which hides the bar running underneath the knob.
    static const QColor c = QColor(217, 217, 222);
    return c;
}

// Replaces the alpha and does not multiply it: a base at 0.1 given 0.5 comes out at 0.5, not 0.05.
// The base is copied, so shared palette colours stay unchanged. Keep `alpha` within 0 to 1.
QColor withAlpha(const QColor &base, double alpha) {
    QColor c = base;
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace pictavo::TLTheme
