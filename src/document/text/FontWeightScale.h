#pragma once

namespace pictavo::FontWeightScale {

// The one mapping between the document's continuous weight scale (-1 thinnest ... 0 regular ...
// 1 heaviest) and OpenType weight classes 100...900. Both directions interpolate linearly
// between the same anchors (100 -0.8, 200 -0.6, 300 -0.4, 400 0, 500 0.23, 600 0.3, 700 0.4,
// 800 0.56, 900 0.62) and clamp outside them, so a stored weight of 0.4 is bold.
int toOpenType(double weight);
double fromOpenType(int weightClass);

} // namespace pictavo::FontWeightScale
