/*
 * Supplies fixed colours in two forms: QColor values for the named system colours, and palette
 * lists as "#rrggbb" texts or as Rgb triples. The text lists are built on the first call and
 * handed out by reference, while the Rgb lists are built afresh for each caller. paletteRgb turns
 * a text into numbers and RgbOps::of does the same for a QColor, so both routes give a byte k as
 * k/255.
 */
#include "kit/color/stores/ColorPalettes.h"

namespace pictavo::ColorPalettes {

namespace {
QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}
} // namespace

QColor systemBlack() {
    return rgb(0, 0, 0);
}
QColor systemWhite() {
    return rgb(255, 255, 255);
}
QColor systemRed() {
    return rgb(0xFF, 0x3B, 0x30);
}
QColor systemOrange() {
    return rgb(0xFF, 0x95, 0x00);
}
QColor systemYellow() {
    return rgb(0xFF, 0xCC, 0x00);
}
QColor systemGreen() {
    return rgb(0x28, 0xCD, 0x41);
}
QColor systemBlue() {
    return rgb(0x00, 0x7A, 0xFF);
}
QColor systemPurple() {
    return rgb(0xAF, 0x52, 0xDE);
}
QColor systemPink() {
    return rgb(0xFF, 0x2D, 0x55);
}
QColor systemGray() {
    return rgb(0x8E, 0x8E, 0x93);
}

// "#ff9f0a" becomes the number 0xff9f0a, whose bytes 255, 159 and 10 are shifted out and divided
// by 255. The digit count is not checked: "#fff" reads as 0x000fff and gives red 0, green 15/255
// and blue 1.
Rgb paletteRgb(const QString &text) {
    bool ok = false;
    const uint value = text.mid(1).toUInt(&ok, 16);
    if (!ok || text.size() < 2)
        return {0, 0, 0};
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

const std::vector<QString> &seedTexts() {
    static const std::vector<QString> texts = {
        // neutrals
        "#0b0b0f", "#232329", "#5c5c66", "#9a9aa2", "#d4d4da", "#f2f2f5", "#ffffff", "#f6efe2",
        // vivid
        "#ff453a", "#ff9f0a", "#ffd60a", "#34c759", "#14b8a6", "#0a84ff", "#5e5ce6", "#bf5af2",
        // pastel
        "#ff9db4", "#ffc9a3", "#ffeba6", "#b9ecb0", "#a9dcff", "#c3c7fb", "#e3bef7", "#f6d9c9"};
    return texts;
}

// Keeps the order of the texts, which is the order in which the presets first appear.
std::vector<Rgb> seedColors() {
    std::vector<Rgb> out;
    for (const QString &t : seedTexts())
        out.push_back(paletteRgb(t));
    return out;
}

// The preset migration tests stored colours against this list with a tolerance, so membership
// matters there and order does not.
std::vector<Rgb> legacyColors() {
    const auto gray = [](double w) { return Rgb{w, w, w}; };
    return {RgbOps::of(systemBlack()),
            RgbOps::of(systemWhite()),
            RgbOps::of(systemRed()),
            RgbOps::of(systemOrange()),
            RgbOps::of(systemYellow()),
            RgbOps::of(systemGreen()),
            RgbOps::of(systemBlue()),
            RgbOps::of(systemPurple()),
            gray(0.45),
            gray(0.85),
            RgbOps::of(systemPink()),
            Rgb{0.99, 0.75, 0.45},
            Rgb{0.98, 0.92, 0.58},
            Rgb{0.62, 0.90, 0.70},
            Rgb{0.68, 0.82, 0.98},
            Rgb{0.82, 0.72, 0.98}};
}

const std::vector<QString> &controlTexts() {
    static const std::vector<QString> texts = {
        "#18181c", "#5c5c66", "#ffffff", "#ff453a", "#ff9f0a", "#ffd60a", "#32d74b",
        "#0a84ff", "#6b74f2", "#bf5af2", "#8e8e96", "#c7c7cf", "#f2f2f5", "#ff8a80",
        "#ffce80", "#fff0a0", "#a8e6a0", "#8fc3ff", "#b8bdf8", "#e2b0f5"};
    return texts;
}

} // namespace pictavo::ColorPalettes
