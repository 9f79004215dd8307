#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pictavo::term {

// One row band of a 32-bit raster image written straight into its memory: the background each
// device pixel column takes, and opaque pictures (glyphs over their own background) placed over
// it. Each scanline of the band is put together in a line of its own that stays in the cache
// (the background, the pictures' lines over it) and then streamed into the image, which is
// written once and never read: instead of a fill of the whole band through QPainter followed by
// a blend or a drawImage per glyph, or a fill of the image followed by copies over it that
// read it back.
//
// It only puts pixels where the caller has made sure drawing would have put the same ones: a
// picture goes only over columns of the background it was made over, and never over a column
// another picture or a reserved mark holds (so the drawing order cannot matter).
class ComposedRow {
public:
    // Starts a row of the device columns [left, right), every column uncovered and free.
    void begin(int left, int right);
    // Columns [from, to) (clamped to the row) take `pixel`, replacing what they had.
    void fill(int from, int to, QRgb pixel);
    // The background pixel of column `x`, if it is covered.
    std::optional<QRgb> backgroundAt(int x) const;
    // Columns [from, to) are kept free of pictures: something is drawn there afterwards.
    void reserve(int from, int to);
    // Places `picture` with its top-left pixel at (`at.x()`, row-relative `at.y()`) when every
    // column it covers lies in the row, holds `background` and is free; marks them. False
    // otherwise, with nothing placed.
    bool place(const QImage &picture, QPoint at, QRgb background);
    // Writes the covered columns of `height` scanlines of 32-bit pixels from `band` on (the
    // band's first scanline), the pictures over them. Uncovered columns keep their pixels.
    // `line` is where each scanline is put together (shared by rows: kept rows hold none).
    void write(uchar *band, qsizetype bytesPerLine, int height, std::vector<QRgb> &line);
    // Drops the pictures held since begin().
    void end();

private:
    struct Placed {
        QImage pixels; // held while placed: a picture cache may drop its own copy meanwhile
        const uchar *first = nullptr;
        qsizetype bytesPerLine = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    int left_ = 0;
    std::vector<QRgb> background_; // by device column, from 0
    std::vector<char> covered_;
    std::vector<char> taken_;
    std::vector<Placed> pictures_;
    // The covered columns in stretches, `to` exclusive.
    struct Stretch {
        int from, to;
    };
    std::vector<Stretch> stretches_;
};

// The pixel Qt's solid fill writes for a colour into an image of a format, found once by
// letting Qt fill a pixel.
class SolidPixels {
public:
    QRgb of(const QColor &color, QImage::Format format);

private:
    QImage::Format format_ = QImage::Format_Invalid;
    std::unordered_map<quint64, QRgb> pixels_;
};

} // namespace pictavo::term
