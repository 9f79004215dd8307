#pragma once

#include "terminal/view/ViewLineInfo.h"
#include "terminal/view/draw/ComposedRow.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace pictavo::term {

// Everything writing a row straight into an image depends on besides the row's description:
// where the row lies, the cell, the fonts, the native colours and the image's format, offset
// and clip. Two rows of the same description composed under equal places put the same pixels.
struct ComposedRowPlace {
    double rowTop = 0;
    QSizeF cell;
    double scale = 1;
    double baselineRise = 0;
    std::array<QString, 5> faceKeys;
    QColor nativeForeground, nativeBackground;
    bool wideRunNaturalFlow = false;
    QImage::Format format = QImage::Format_Invalid;
    int dx = 0, dy = 0;
    QRect clip;
    double viewWidth = 0;
    std::int64_t cols = 0;

    bool operator==(const ComposedRowPlace &) const = default;
};

// The rows of the last redraws that were written straight into the image, by their place on
// the screen (0 at the top), each with what it was composed from: a row drawn again with the
// same description at the same place is written from its kept scanlines and pictures without
// being laid out and composed anew (a whole repaint of a screen whose rows did not change).
class KeptComposedRows {
public:
    struct Row {
        ComposedRowPlace place;
        ViewLineInfo info;
        ComposedRow composed; // its pictures held
        // Drawn over the written row by QPainter: box drawings that are not pictures.
        std::vector<CustomGlyphItem> drawnOver;
        int top = 0, height = 0; // the band, in the image's scanlines
        std::size_t copied = 0;  // glyphs with ink
        bool kept = false;
    };

    // The kept row at screen row `index` when it was composed from `info` at `place`.
    Row *find(std::size_t index, const ViewLineInfo &info, const ComposedRowPlace &place);
    // The entry of screen row `index`, no longer kept: the caller composes into it and sets
    // `kept` once it is written.
    Row &reuse(std::size_t index);
    // Drops every kept row and its pictures.
    void clear();

private:
    std::vector<Row> rows_;
};

// Whether two row descriptions draw the same: their runs, styles and custom glyphs are equal,
// and neither holds images.
bool sameDrawing(const ViewLineInfo &a, const ViewLineInfo &b);

} // namespace pictavo::term
