/*
 * Makes images from BGRA frames, either over the frame's own pixels or from a copy, and tags them
 * with the colour space the frame describes. Both ways pass isBGRABuffer first and ask colorSpace
 * last. That function turns the transfer tag into a Curve, picks the primaries and joins the two;
 * a tag it has no case for ends in sRGB.
 */
#include "video/sources/FrameImage.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <QList>
#include <QPointF>
#include <cmath>

namespace pictavo::FrameImage {

namespace {

// The decoding curve of BT.709 (also BT.601 and BT.2020's at 10 and 12 bits): encoded value to
// linear light, the inverse of the camera curve, sampled for the colour space's table.
QList<uint16_t> bt709Decoding() {
    QList<uint16_t> table(1024);
    for (int i = 0; i < table.size(); ++i) {
        // Entry 0 gives 0 and entry 1023 gives 65535. Entry 40 has v = 0.0391, on the straight
        // part: 0.0391 / 4.5 = 0.00869, stored as 569.
        const double v = double(i) / (table.size() - 1);
        const double linear = v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
        table[i] = uint16_t(std::lround(linear * 65535));
    }
    return table;
}

enum class Curve { none, srgb, linear, gamma22, gamma28, bt709 };

Curve curveOf(int trc) {
    switch (trc) {
    case AVCOL_TRC_IEC61966_2_1:
        return Curve::srgb;
    case AVCOL_TRC_LINEAR:
        return Curve::linear;
    case AVCOL_TRC_GAMMA22:
        return Curve::gamma22;
    case AVCOL_TRC_GAMMA28:
        return Curve::gamma28;
    case AVCOL_TRC_BT709:
    case AVCOL_TRC_SMPTE170M:
    case AVCOL_TRC_BT2020_10:
    case AVCOL_TRC_BT2020_12:
        return Curve::bt709;
    default:
        return Curve::none;
    }
}

// `space` with the curve in place of its own transfer function; invalid for no curve.
QColorSpace withCurve(const QColorSpace &space, Curve curve) {
    using TF = QColorSpace::TransferFunction;
    switch (curve) {
    case Curve::srgb:
        return space.withTransferFunction(TF::SRgb);
    case Curve::linear:
        return space.withTransferFunction(TF::Linear);
    case Curve::gamma22:
        return space.withTransferFunction(TF::Gamma, 2.2f);
    case Curve::gamma28:
        return space.withTransferFunction(TF::Gamma, 2.8f);
    case Curve::bt709:
        return space.withTransferFunction(bt709Decoding());
    case Curve::none:
        break;
    }
    return {};
}

// BT.2020's primaries and white D65 (CIE xy). (A space made from points and a curve table at
// once comes out invalid in Qt 6.4: the table is set afterwards.)
QColorSpace bt2020Primaries() {
    // The sRGB curve here only fills the constructor's argument; withCurve replaces it with the
    // one the frame names.
    return QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.708, 0.292), QPointF(0.170, 0.797),
                       QPointF(0.131, 0.046), QColorSpace::TransferFunction::SRgb);
}

// Runs when the last image sharing the pixels goes, and gives back the reference that shared()
// took.
void dropFrame(void *info) {
    auto *frame = static_cast<AVFrame *>(info);
    av_frame_free(&frame);
}

} // namespace

bool isBGRABuffer(const AVFrame *f) {
    // The row test also turns away a negative line size (rows stored bottom up), so the product
    // after it multiplies positive numbers. The order of the tests matters: the buffer is looked
    // into only once it is known to exist.
    return f && f->format == AV_PIX_FMT_BGRA && f->buf[0] && f->data[0] && f->width > 0 &&
           f->height > 0 && f->linesize[0] >= f->width * 4 &&
           std::size_t(f->linesize[0]) * std::size_t(f->height) <= f->buf[0]->size;
}

std::optional<QImage> shared(const AVFrame *bgra) {
    if (!isBGRABuffer(bgra))
        return std::nullopt;
    AVFrame *ref = av_frame_clone(bgra);
    if (!ref)
        return std::nullopt;
    // Given const pixels, the image copies them before a write, so painting on it does not change
    // a frame that others may hold.
    QImage image(static_cast<const uchar *>(ref->data[0]), ref->width, ref->height,
                 ref->linesize[0], QImage::Format_ARGB32_Premultiplied, dropFrame, ref);
    // A null image took no charge of ref and will not call dropFrame, so the reference is freed by
    // hand.
    if (image.isNull()) {
        av_frame_free(&ref);
        return std::nullopt;
    }
    image.setColorSpace(colorSpace(bgra));
    return image;
}

std::optional<QImage> copied(const AVFrame *bgra) {
    if (!isBGRABuffer(bgra))
        return std::nullopt;
    // The inner image merely borrows the frame's memory; copy() is what lets the result outlive
    // the frame.
    QImage image = QImage(static_cast<const uchar *>(bgra->data[0]), bgra->width, bgra->height,
                          bgra->linesize[0], QImage::Format_ARGB32_Premultiplied)
                       .copy();
    if (image.isNull())
        return std::nullopt;
    image.setColorSpace(colorSpace(bgra));
    return image;
}

QColorSpace colorSpace(const AVFrame *frame) {
    const QColorSpace srgb(QColorSpace::SRgb);
    if (!frame)
        return srgb;
    const Curve curve = curveOf(frame->color_trc);
    if (curve == Curve::none)
        return srgb;
    // Stays invalid when the primaries have no case below, which the last line turns into sRGB.
    QColorSpace space;
    switch (frame->color_primaries) {
    case AVCOL_PRI_BT709:
        space = withCurve(srgb, curve);
        break;
    case AVCOL_PRI_SMPTE432:
        space = withCurve(QColorSpace(QColorSpace::DisplayP3), curve);
        break;
    case AVCOL_PRI_BT2020:
        space = withCurve(bt2020Primaries(), curve);
        break;
    default:
        break;
    }
    return space.isValid() ? space : srgb;
}

} // namespace pictavo::FrameImage
