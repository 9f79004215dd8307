#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <optional>

class QLabel;

namespace pictavo::IV2 {

// The inspector's colours and fonts (made once, on first use) and its small view factories.
const QColor &cardBG();
const QColor &cardBorder();
const QColor &fillTint();
const QColor &fillControl();
const QColor &textPrimary();
const QColor &textSecondary();
const QColor &textTertiary();
const QColor &textQuaternary();
const QColor &brand();
const QColor &brand400();
const QColor &link();
const QColor &orange();
const QColor &chipSelBG();
const QColor &trackBG();
const QFont &groupLabelFont();
const QFont &rowFont();
const QFont &chipLabelFont();
const QFont &editorTitleFont();
const QFont &resetFont();
const QFont &segFont();

// A wrapping, unselectable label of the localised text at `size` points in textTertiary; with a
// width it is fixed to it.
QLabel *note(const QString &text, double size, std::optional<double> width = std::nullopt);
// A one-line label of the localised text in groupLabelFont, textTertiary, 0.25-point letter
// spacing.
QLabel *groupLabel(const QString &text);
// A diamond (half-diagonal size / 2) centred in a (size + 4)-point square: filled with `color`,
// or outlined 1 point in white at 30 % whatever the colour.
QIcon diamondImage(double size, bool filled, const QColor &color);
// A template image in one colour: its shape (alpha) filled with `tint`.
QPixmap tinted(QPixmap image, const QColor &tint);
// Sets the colour a label or field writes its text in.
void setTextColour(QWidget *w, const QColor &c);
// Draws the same diamond centred in `rect` (the image's drawing, shared with the painted views).
void drawDiamond(class QPainter &p, const QRectF &rect, double size, bool filled,
                 const QColor &color);

} // namespace pictavo::IV2
