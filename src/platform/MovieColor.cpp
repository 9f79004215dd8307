/*
 * Decides which matrix, range, primaries and transfer curve describe a picture, and hands the
 * result to swscale, encoders and frames. Reading goes from of() to readInto(), writing from
 * forOutput() to writeFrom() and tag(). Both directions share swsMatrix() and the 720-line
 * boundary, which has to stay the same in untaggedMatrix() and forOutput() if untagged files are
 * to keep their colours.
 */
#include "platform/MovieColor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace pictavo {

AVColorSpace MovieColor::untaggedMatrix(int height) {
    return height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

// False for an unknown format, for RGB and for formats with fewer than three components.
bool MovieColor::isYUV(AVPixelFormat format) {
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(format);
    return desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB) && desc->nb_components >= 3;
}

bool MovieColor::fullRange(AVPixelFormat format, AVColorRange range) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        // These formats say full range by themselves, so a limited or missing range tag does not
        // count against them.
        return true;
    default:
        return range == AVCOL_RANGE_JPEG;
    }
}

MovieColor MovieColor::of(const AVFrame *f) {
    MovieColor c;
    c.primaries = f->color_primaries;
    c.transfer = f->color_trc;
    c.range =
        fullRange(AVPixelFormat(f->format), f->color_range) ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    switch (f->colorspace) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        // Each matrix let through here is covered by swsMatrix(), by a case or by its BT.601
        // default; a new one needs both places.
        c.matrix = f->colorspace;
        break;
    default:
        // Unspecified, reserved, or one no converter here reads (YCgCo, ICtCp): the guess.
        c.matrix = untaggedMatrix(f->height);
        break;
    }
    return c;
}

MovieColor MovieColor::forOutput(int height) {
    MovieColor c;
    c.range = AVCOL_RANGE_MPEG;
    if (height >= 720) {
        c.matrix = AVCOL_SPC_BT709;
        c.primaries = AVCOL_PRI_BT709;
        c.transfer = AVCOL_TRC_BT709;
    } else {
        c.matrix = AVCOL_SPC_SMPTE170M;
        c.primaries = AVCOL_PRI_SMPTE170M;
        c.transfer = AVCOL_TRC_SMPTE170M;
    }
    return c;
}

int MovieColor::swsMatrix() const {
    switch (matrix) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        // BT.470BG and SMPTE 170M share the BT.601 coefficients, so both land here, as does an
        // unset matrix.
        return SWS_CS_ITU601;
    }
}

bool MovieColor::readInto(SwsContext *scaler) const {
    // The source's matrix and range; the R'G'B' written is always full range.
    return sws_setColorspaceDetails(scaler, sws_getCoefficients(swsMatrix()), isFullRange() ? 1 : 0,
                                    sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                                    1 << 16) >= 0;
}

// The mirror of readInto(): full-range R'G'B' is now the source side. In both, 0 is neutral
// brightness, and 1 << 16 is 1.0 in 16.16 fixed point for contrast and saturation.
bool MovieColor::writeFrom(SwsContext *scaler) const {
    return sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                    sws_getCoefficients(swsMatrix()), isFullRange() ? 1 : 0, 0,
                                    1 << 16, 1 << 16) >= 0;
}

// Call this before the encoder is opened, so that the fields reach the headers it writes.
void MovieColor::tag(AVCodecContext *encoder) const {
    encoder->colorspace = matrix;
    encoder->color_range = range;
    encoder->color_primaries = primaries;
    encoder->color_trc = transfer;
}

void MovieColor::tag(AVFrame *frame) const {
    frame->colorspace = matrix;
    frame->color_range = range;
    frame->color_primaries = primaries;
    frame->color_trc = transfer;
}

} // namespace pictavo
