#pragma once

#include "kit/color/stores/Rgb.h"

#include <QColor>
#include <QString>
#include <vector>

namespace pictavo::ColorPalettes {

// The fixed sRGB values of the system's named colours (light appearance).
QColor systemBlack();
QColor systemWhite();
QColor systemRed();
QColor systemOrange();
QColor systemYellow();
QColor systemGreen();
QColor systemBlue();
QColor systemPurple();
QColor systemPink();
QColor systemGray();

// A palette text of "#" and six hexadecimal digits: the first character is dropped and the rest
// read as one base-16 number. Text that does not parse gives black.
Rgb paletteRgb(const QString &text);

// The 24 colours that seed the presets, in three rows of eight (neutrals, vivid, pastel).
const std::vector<QString> &seedTexts();
std::vector<Rgb> seedColors();

// The 16 colours of the palette that earlier versions seeded; only the one-time migration of the
// presets reads it.
std::vector<Rgb> legacyColors();

// The 20 fixed swatches of the compact colour control.
const std::vector<QString> &controlTexts();

} // namespace pictavo::ColorPalettes
