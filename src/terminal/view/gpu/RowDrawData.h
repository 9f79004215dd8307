#pragma once

#include "terminal/view/gpu/GpuCellRecords.h"

#include <QImage>
#include <vector>

namespace pictavo::term {

// One picture drawn as one textured quad; the texture is made from `image` (bottom row first)
// and found again by the image's cache key, which changes whenever its pixels do.
struct ImageQuad {
    QImage image;
    TextCell cell;
};

// Everything one row draws, in drawing order: backgrounds, pictures under the text, block
// elements on whole pixels (flat quads), grayscale glyphs (box drawings, then antialiased block
// elements, then text), colour glyphs, underlines and strikethroughs, then placeholder pictures,
// pictures over the text and inline pictures.
struct RowDrawData {
    std::vector<ColorCell> backgroundCells;
    std::vector<ColorCell> blockCells;
    std::vector<TextCell> glyphCellsGray;
    std::vector<TextCell> glyphCellsColor;
    std::vector<ColorCell> decorationCells;
    std::vector<ImageQuad> underImages;
    std::vector<ImageQuad> placeholderImages;
    std::vector<ImageQuad> overImages;
    std::vector<ImageQuad> otherImages;
};

} // namespace pictavo::term
