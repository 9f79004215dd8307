#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVCodecContext;
struct AVFrame;
struct SwsContext;

namespace pictavo {

// How a movie's pictures are coded as YCbCr: the matrix between R'G'B' and YCbCr, the samples'
// range, and the primaries and transfer curve the R'G'B' is in. One convention for every reader
// and writer of movies, so that a picture read and written again keeps its colours:
// - a reader decodes with the stream's own tags; an untagged matrix is BT.601 below 720 lines and
//   BT.709 from 720 up (as FFmpeg's players and mpv guess), an untagged range limited unless the
//   pixel format is a full-range ("J") one;
// - a writer codes with, and tags, the description `forOutput` gives for the picture's height:
//   the same guess made explicit, so that a player that reads the tags and one that guesses agree.
struct MovieColor {
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_MPEG;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;

    // What a decoded frame is read with: its tags, the matrix and range guessed where untagged.
    static MovieColor of(const AVFrame *frame);
    // The matrix an untagged picture `height` lines tall is taken to use.
    static AVColorSpace untaggedMatrix(int height);
    // A YCbCr (or grey) pixel format: one the matrix and range apply to.
    static bool isYUV(AVPixelFormat format);
    // Full-range samples: by the range tag or a full-range ("J") pixel format.
    static bool fullRange(AVPixelFormat format, AVColorRange range);
    // What the writers code a picture `height` lines tall with: BT.709 (primaries, curve and
    // matrix) from 720 lines up, BT.601 525-line (SMPTE 170M) below; limited range.
    static MovieColor forOutput(int height);

    bool isFullRange() const { return range == AVCOL_RANGE_JPEG; }
    // swscale's name (SWS_CS_*) for the matrix.
    int swsMatrix() const;

    // Makes `scaler`, a converter from YCbCr of this description, write full-range R'G'B'.
    // False when the converter refuses (a source that is no YCbCr needs nothing).
    bool readInto(SwsContext *scaler) const;
    // Makes `scaler`, a converter from full-range R'G'B', write YCbCr of this description.
    bool writeFrom(SwsContext *scaler) const;
    // Puts the description on an encoder (what goes into the stream's and the container's
    // colour tags) and on a frame.
    void tag(AVCodecContext *encoder) const;
    void tag(AVFrame *frame) const;
};

} // namespace pictavo
