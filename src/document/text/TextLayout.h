#pragma once

#include "document/text/TextMetrics.h"

#include <QString>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;
struct TextStyleRun;

// The layout step of text annotations: lines, widths, line height and block size, measured
// without any view. Pure functions of their arguments.
namespace TextLayout {

inline constexpr double lineHeightCapFactor = 1.34;
inline constexpr double minimumLineHeight = 4;
inline constexpr double verticalColumnFactor = 1.06;
inline constexpr double autoPadXFactor = 0.4;
inline constexpr double autoPadYFactor = 0.22;
inline constexpr double syntheticItalicObliqueness = 0.212;

TextAttrs textAttrs(const QFont &font, double kern = 0, double obliqueness = 0);

// One paragraph (no newline) wrapped at `maxWidth`: at least one line; lines keep their
// trailing spaces.
std::vector<QString> wrapParagraph(const QString &paragraph, const QFont &font, double maxWidth,
                                   double kern);

// An absent size means the annotation's fontSize; an absent text its text.
TextMetrics computeTextMetrics(const Annotation &annotation,
                               std::optional<double> fontSize = std::nullopt,
                               const std::optional<QString> &text = std::nullopt);

// Helpers shared with the glyph outlines.
// max(4, ceil(lineSpacingMul x ceil(min(1.34 x size, ascender - descender)))).
double lineHeight(const QFont &font, double lineSpacingMul);
// The text split at every "\n" (an empty text is one empty paragraph).
std::vector<QString> paragraphs(const QString &text);
// One font per normalised run, from the annotation's family with the run's overrides.
std::vector<QFont> runFonts(const Annotation &annotation, const std::vector<TextStyleRun> &runs);
// The styled lines of rich text: each paragraph with the ranges of the runs that cover it.
std::vector<StyledLine> styledLines(const Annotation &annotation,
                                    const std::vector<QString> &paragraphs,
                                    const std::vector<TextStyleRun> &runs,
                                    const std::vector<QFont> &fonts);

} // namespace TextLayout
} // namespace pictavo
