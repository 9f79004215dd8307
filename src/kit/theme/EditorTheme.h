#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace pictavo::EditorTheme {

// The editor's fixed dark palette. It never follows the system appearance. Each colour is made
// once on first use and shared for the life of the process, so two names that mean the same
// colour (`fieldBorder` and `hair`, `chip` and `field`) return the very same object.

const QColor &text();            // primary text
const QColor &textDim();         // secondary text, idle icon tint
const QColor &textFaint();       // tertiary text, section labels, dashed add buttons
const QColor &disabledText();    // text and icon tint of disabled controls
const QColor &disabledFill();    // fill of disabled controls
const QColor &accent();          // selected toggles, active tints, state-card icons
const QColor &actionFill();      // the header's primary action button
const QColor &selRing();         // selection rings around swatches, thumbnails and handles
const QColor &focus();           // the selected rail entry, light accent text
const QColor &warning();         // warnings (selection notice)
const QColor &error();           // error text
const QColor &hover();           // hover fill of pills, chips and segments
const QColor &card();            // cards, state cards, hovered rail buttons
const QColor &titleBg();         // the title and header bar
const QColor &panelBg();         // side panels
const QColor &railBg();          // the side-panel rail
const QColor &imageFooterBg();   // the image footer bar and the timeline side column
const QColor &timelineBg();      // the timeline panel
const QColor &transportBg();     // transport and timeline tool bars
const QColor &canvasMat();       // the mat around the canvas
const QColor &storageTrack();    // track of segmented tab panels
const QColor &storageSelected(); // selected cell of segmented tab panels
const QColor &segmentedBg();     // the inspector's segmented controls
const QColor &segSelected();     // selected segment or tab fill
const QColor &track();           // slider tracks
const QColor &field();           // fields and pills
const QColor &chip();            // chips: the same object as field()
const QColor &hair();            // one-point separators and hairlines (white at 8 %)
const QColor &fieldBorder();     // borders of fields and swatches: the same object as hair()

// The monospaced system font at 12 points, regular weight (12 device-independent pixels tall).
const QFont &mono();

// Any interface font of the editor: `size` points draw `size` device-independent pixels tall
// at every screen DPI.
QFont font(double size, QFont::Weight weight = QFont::Normal);

// `base` with the dark sheet's roles: the panel behind, cards under fields and buttons, primary
// text. Buttons need theirs too: the light defaults draw stepper arrows as blank white blocks.
QPalette sheetPalette(QPalette base);

} // namespace pictavo::EditorTheme
