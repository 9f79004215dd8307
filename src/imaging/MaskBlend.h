#pragma once

#include <QImage>

namespace pictavo {

// Blends of two premultiplied images through a mask. All three lie at the origin and count as
// transparent outside their extent; the result has the input's size and working format (four
// channels). With m the mask value in 0 … 1 at the pixel, every premultiplied channel is
//   r = input · m + background · (1 − m).
//
// withMask:      m = the mask's green channel as stored (a grey mask: its grey level; a clear
//                mask pixel counts as 0): white shows the input, black the background.
// withAlphaMask: m = the mask's alpha: where the mask is opaque the input shows.
// A null background counts as fully transparent.
class MaskBlend {
public:
    static QImage withMask(const QImage &input, const QImage &background, const QImage &mask);
    static QImage withAlphaMask(const QImage &input, const QImage &background, const QImage &mask);
};

} // namespace pictavo
