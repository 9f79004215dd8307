#pragma once

#include <QColor>

namespace pictavo::TLTheme {

// The one dark palette of the video timeline, its track headers, minimap, mixer and settings
// popover. There is no light variant. Each colour is made once on first use and shared; a name
// that reuses another colour (an editor-theme colour, `selRing` and `brand`) returns that very
// object.

const QColor &panelBg();
const QColor &toolbarBg();
const QColor &minimapBg();
const QColor &sideBg();
const QColor &hairline();
const QColor &hairlineSoft();
const QColor &hairlineRuler();
const QColor &textPrimary();
const QColor &textSecondary();
const QColor &textTertiary();
const QColor &brand();
const QColor &brandText();
const QColor &annPurple();
const QColor &annPurpleIcon();
const QColor &annPurpleText();
const QColor &bgmGreen();
const QColor &bgmGreenWave();
const QColor &playhead();
const QColor &playheadYellow();
const QColor &audioIconBlue();
const QColor &mixerChTitleBlue();
const QColor &laneBg();
const QColor &clipBorder();
const QColor &clipBg();
const QColor &clipTileSeparator();
const QColor &clipRowDivider();
const QColor &audioAreaFill();
const QColor &audioAreaFillSel();
const QColor &waveBlue(); // the same green as bgmGreenWave, despite its name
const QColor &waveBlueSel();
const QColor &volumeLine();
const QColor &annBorder();
const QColor &bgmFill();
const QColor &bgmBorder();
const QColor &trimBracket();
const QColor &fadeKnobBg();
const QColor &fadeKnobRing();
const QColor &fadeWedgeFill();
const QColor &fadeWedgeLine();
const QColor &keyFill();
const QColor &keyBorder();
const QColor &selRing();
const QColor &selGlow();
const QColor &ghostBorder();
const QColor &srcEndLine();
const QColor &tickColor();
const QColor &badgeText();
const QColor &badgeMutedOn();
const QColor &lockIcon();
const QColor &eyeIcon();
const QColor &vuGreen();
const QColor &vuYellow();
const QColor &vuRed();
const QColor &vuOff();
const QColor &faderTrack();
const QColor &faderKnob();

// `base` with its alpha replaced by `alpha`.
QColor withAlpha(const QColor &base, double alpha);

} // namespace pictavo::TLTheme
