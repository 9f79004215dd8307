#pragma once

#include <QImage>
#include <vector>

namespace pictavo {

// The luminance histogram drawn behind a tone curve: the source scaled to 96 pixels across
// (premultiplied, so transparent areas count as black), 64 bins of Rec. 709 luma, each divided
// by the largest bin. Small whatever the source size, so it runs on the main thread.
namespace CurveHistogram {

inline constexpr int width = 96;
inline constexpr int bins = 64;

// The rows of the scaled bitmap: the source height × 96 ÷ its width, rounded down, at least 1;
// a source of zero width counts as one pixel wide.
int scaledRows(QSize source);
// The 64 bins; empty for a null image.
std::vector<float> compute(const QImage &source);

} // namespace CurveHistogram

} // namespace pictavo
