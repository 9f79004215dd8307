#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

// The measuring and stitching of a scrolling capture, on plain frames: how far the content moved
// between two frames, which bottom band stays put (a footer), and the tall image made of the
// newly revealed rows with cross-faded seams. Pure: safe on any thread.
namespace ScrollStitcher {

// One byte per pixel, row by row from the top.
struct GrayFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

struct MatchResult {
    double dy = 0;
    double best = 0;
    double second = 0;
    double contrast = 0;
};

struct Slice {
    QImage image;    // blend + newRows rows
    int newRows = 0; // rows this slice adds
    int blend = 0;   // rows above them, cross-faded over the previous slice
};

// Footers under this many rows are not footers; a footer is at most a third of the frame.
inline constexpr int minimumFooter = 8;
// Shifts below this end the run (the end of the page).
inline constexpr double minimumShift = 5;
inline constexpr int maximumBlend = 20;
inline constexpr int maximumRows = 24000;

// The frame rows this thread has gone over in the work below (grey copies, differences, the
// footer, the shift search, cutting and composing): the run keeps all of it off the main thread,
// which a check reads there before and after a run, apart from how busy the machine is.
std::uint64_t rowsWorkedOnThisThread();

GrayFrame gray(const QImage &frame);
std::vector<int> sampleColumns(int width);
// The mean absolute difference over a grid of about 100 x 100 samples.
double gridDifference(const GrayFrame &a, const GrayFrame &b);
// Rows at the bottom that did not change between the frames (at most the lower third).
int detectFooter(const GrayFrame &previous, const GrayFrame &next);
// The footer as used: limited to a third of the frame, and 0 below 8 rows.
int usableFooter(int detected, int frameHeight);
// How many rows the content moved up from `previous` to `next`, with a fraction; none when it
// cannot be told.
std::optional<double> findScroll(const GrayFrame &previous, const GrayFrame &next, int footer);
// One reference band's search (exposed for the benchmark and the tests).
std::optional<MatchResult> matchBand(const GrayFrame &previous, const GrayFrame &next, int top,
                                     const std::vector<int> &columns);
// A ramp 8 pixels wide and n rows tall from 0 at the top to 255 at the bottom.
std::optional<QImage> gradientMask(int rows);
std::optional<QImage> compose(const std::vector<Slice> &slices, int width, int totalHeight);

// One run's stitching: the first frame, then each next frame's newly revealed rows, then the
// footer once at the end.
class Stitch {
public:
    // Frame 0, and the footer measured between frames 0 and 1.
    Stitch(const QImage &first, int detectedFooter);

    // Adds the rows `current` reveals beyond `previous`; false when nothing more can be added
    // (no measurable shift, under 5 rows: the end of the page).
    bool add(const GrayFrame &previous, const GrayFrame &currentGray, const QImage &current);
    // Whether the image has grown past 24,000 rows.
    bool full() const;
    // Whether more than the first frame was stitched.
    bool grew() const { return slices_.size() > 1; }
    int footer() const { return footer_; }
    int contentHeight() const { return contentHeight_; }
    int addedRows() const { return added_; }
    // The rows the last successful `add` added.
    int lastRows() const { return lastRows_; }

    // The tall image, the footer cut from `lastFrame`; none when it cannot be made.
    std::optional<QImage> finish(const QImage &lastFrame) const;

private:
    int width_;
    int height_;
    int footer_;
    int contentHeight_;
    int added_ = 0;
    int lastRows_ = 0;
    std::vector<Slice> slices_;
};

} // namespace ScrollStitcher

} // namespace pictavo
