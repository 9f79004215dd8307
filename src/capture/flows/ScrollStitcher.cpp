/*
 * Measures how far the content moved between two frames of equal size and builds one tall image
 * from the rows that came into view. Grey copies serve the measuring, while the colour frames
 * supply the rows that are kept. A Stitch starts with the first frame less its unchanging bottom
 * strip; add finds the shift and crops the new rows with some overlap, and finish puts the strip
 * back once and has compose blend the seams. Frames must come in scrolling order, each compared
 * with the one stitched last.
 */
#include "capture/flows/ScrollStitcher.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo::ScrollStitcher {

namespace {

constexpr int stitchBandRows = 8;
constexpr int stitchBandSpan = 32;                        // a band's 8 rows lie 4 apart
// Even divided by the number of samples this stays far above 255, the largest real score, so a
// position given up can never become the best.
constexpr double stitchAbandoned = 4611686018427387904.0; // 2^62

// One counter per thread: work on the pool does not show in the main thread's count, and no lock
// is needed.
thread_local std::uint64_t rowsWorkedHere = 0;

} // namespace

std::uint64_t rowsWorkedOnThisThread() {
    return rowsWorkedHere;
}

GrayFrame gray(const QImage &frame) {
    GrayFrame g;
    if (frame.isNull())
        return g;
    const QImage converted = frame.convertToFormat(QImage::Format_Grayscale8);
    g.width = converted.width();
    g.height = converted.height();
    g.pixels.resize(size_t(g.width) * size_t(g.height));
    rowsWorkedHere += std::uint64_t(g.height);
    // QImage may pad its scan lines, while `pixels` is packed at exactly `width` bytes a row, so
    // the rows are copied one by one.
    for (int y = 0; y < g.height; ++y)
        std::copy_n(converted.constScanLine(y), g.width,
                    g.pixels.data() + size_t(y) * size_t(g.width));
    return g;
}

// Leaves out a margin at both sides and thins the rest to fewer than 400 columns. Width 1000 gives
// margin 24, span 952 and step 4, hence 238 columns.
std::vector<int> sampleColumns(int width) {
    const int margin = std::min(width / 10, 24);
    const int span = width - 2 * margin;
    const int step = span >= 200 ? span / 200 : 1;
    std::vector<int> columns;
    for (int x = margin; x < width - margin; x += step)
        columns.push_back(x);
    return columns;
}

double gridDifference(const GrayFrame &a, const GrayFrame &b) {
    const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    const int xs = w >= 100 ? w / 100 : 1, ys = h >= 100 ? h / 100 : 1;
    long long sum = 0, count = 0;
    for (int y = 0; y < h; y += ys, ++rowsWorkedHere)
        for (int x = 0; x < w; x += xs) {
            sum += std::abs(int(a.at(x, y)) - int(b.at(x, y)));
            ++count;
        }
    return count ? double(sum) / double(count) : 0.0;
}

// Counts the rows from the bottom up that stayed in place between the two frames, stopping at the
// first that changed. Only the bottom third is looked at: a frame of 900 rows gives at most 300.
int detectFooter(const GrayFrame &p, const GrayFrame &n) {
    const std::vector<int> columns = sampleColumns(p.width);
    if (columns.empty() || p.width != n.width || p.height != n.height)
        return 0;
    const int h = p.height;
    const int lowest = 2 * h / 3;
    if (h - 1 < lowest)
        return 0;
    int rows = 0;
    for (int y = h - 1; y >= lowest; --y, ++rows, ++rowsWorkedHere) {
        long long sum = 0;
        for (int x : columns)
            sum += std::abs(int(p.at(x, y)) - int(n.at(x, y)));
        // The division drops the fraction, so a mean difference of 3.9 still counts as unchanged.
        if (sum / static_cast<long long>(columns.size()) >= 4)
            return rows;
    }
    return h - lowest;
}

int usableFooter(int detected, int frameHeight) {
    // The two thirds round differently: for 100 rows detectFooter can return 34, and this holds it
    // to 33.
    const int footer = std::min(frameHeight / 3, detected);
    return footer < minimumFooter ? 0 : footer;
}

// Looks for the band that starts at row `t` of `p` at every row from 0 to `t` of `n`. Content
// moves up as the page scrolls down, so a band from row 744 found at row 444 means a shift of 300,
// and no shift above `t` can be measured.
std::optional<MatchResult> matchBand(const GrayFrame &p, const GrayFrame &n, int t,
                                     const std::vector<int> &columns) {
    if (t < 0 || t + stitchBandSpan > p.height || columns.empty())
        return std::nullopt;
    const int w = p.width;
    const double samples = double(stitchBandRows) * double(columns.size());
    double mean = 0, meanSquare = 0;
    for (int j = 0; j < stitchBandSpan; j += 4)
        for (int x : columns) {
            const double v = p.pixels[size_t(t + j) * size_t(w) + size_t(x)];
            mean += v;
            meanSquare += v * v;
        }
    mean /= samples;
    meanSquare /= samples;
    // The score of one position, given up once it cannot beat `limit` (2^62 then).
    const auto scoreAt = [&](int s, double limit) {
        double sum = 0;
        for (int j = 0; j < stitchBandSpan; j += 4) {
            const std::uint8_t *prow = p.pixels.data() + size_t(t + j) * size_t(w);
            const std::uint8_t *nrow = n.pixels.data() + size_t(s + j) * size_t(w);
            long long rowSum = 0;
            for (int x : columns)
                rowSum += std::abs(int(prow[x]) - int(nrow[x]));
            sum += double(rowSum);
            // The sum only grows, so a position already worse than the limit need not be read to
            // its end.
            if (limit * samples < sum)
                return stitchAbandoned / samples;
        }
        return sum / samples;
    };
    std::vector<double> scores(size_t(t) + 1);
    rowsWorkedHere += std::uint64_t(t) + 1; // one band compared at each position
    double best = std::numeric_limits<double>::infinity();
    int bestAt = 0;
    for (int s = 0; s <= t; ++s) {
        const double score = scoreAt(s, best);
        scores[size_t(s)] = score;
        // On a tie the first position stays, which is the larger shift.
        if (score < best) {
            best = score;
            bestAt = s;
        }
    }
    double second = std::numeric_limits<double>::infinity();
    // Rows close to the best match score nearly as well and say nothing about ambiguity, so the
    // runner-up must lie at least 32 rows away. Without such a position it stays infinite.
    for (int s = 0; s <= t; ++s)
        if (std::abs(s - bestAt) >= 32)
            second = std::min(second, scores[size_t(s)]);
    double refined = bestAt;
    if (bestAt > 0 && bestAt < t) {
        // The neighbours were probably given up early, at a made-up 2^62: a parabola through
        // that would always move the answer by half a row. Score them in full.
        const double infinite = std::numeric_limits<double>::infinity();
        const double a = scoreAt(bestAt - 1, infinite), b = scores[size_t(bestAt)],
                     c = scoreAt(bestAt + 1, infinite);
        // The lowest point of the parabola through the three scores gives a fraction of a row:
        // scores 4, 1, 2 make d = 4 and move the answer by 0.25. A flat or downward curve has no
        // lowest point, so the whole row is kept.
        const double d = a - 2 * b + c;
        if (d > 0 && std::abs(0.5 * (a - c) / d) < 1)
            refined = bestAt + 0.5 * (a - c) / d;
    }
    // The last value is the band's standard deviation, its contrast; rounding can push the
    // variance just below zero, hence the max.
    return MatchResult{double(t) - refined, best, second,
                       std::sqrt(std::max(0.0, meanSquare - mean * mean))};
}

std::optional<double> findScroll(const GrayFrame &p, const GrayFrame &n, int footer) {
    const int h = p.height;
    const int hc = h - footer;
    if (h <= 96 || hc <= 96 || p.width != n.width || p.height != n.height)
        return std::nullopt;
    const std::vector<int> columns = sampleColumns(p.width);
    if (columns.empty())
        return std::nullopt;
    // The low band ends 24 rows above the footer and can follow the longest shift; the other lies
    // around the middle. With hc = 800 they start at 744 and 384, so a shift of 600 is within
    // reach of the low one alone.
    std::vector<int> tops{hc - 56};
    if (const int t2 = hc / 2 - 16; std::abs(t2 - tops[0]) > 32)
        tops.push_back(t2);
    std::vector<MatchResult> accepted;
    for (int t : tops) {
        const std::optional<MatchResult> r = matchBand(p, n, t, columns);
        if (!r)
            continue;
        // A match must be good for the band's contrast and clearly better than the runner-up:
        // contrast 20 and best 5 need best below 12 and a runner-up above 7. A blank band scores 0
        // everywhere, has no lead and is refused.
        if (r->best < std::max(0.6 * r->contrast, 8.0) &&
            (r->second - r->best) > std::max(0.2 * r->best, 2.0) && r->dy > 0)
            accepted.push_back(*r);
    }
    if (accepted.empty())
        return std::nullopt;
    if (accepted.size() == 1)
        return accepted[0].dy;
    const MatchResult &a = accepted[0], &b = accepted[1];
    if (std::abs(a.dy - b.dy) <= 8) {
        // Bands that agree are averaged, the better match weighing more: shifts 100 and 104 with
        // scores 0 and 3 weigh 1 and 0.25 and give 100.8.
        const double wa = 1 / (a.best + 1), wb = 1 / (b.best + 1);
        return (a.dy * wa + b.dy * wb) / (wa + wb);
    }
    return (b.second - b.best) > (a.second - a.best) ? b.dy : a.dy;
}

std::optional<QImage> gradientMask(int rows) {
    if (rows <= 0)
        return std::nullopt;
    QImage mask(8, rows, QImage::Format_Grayscale8);
    for (int i = 0; i < rows; ++i) {
        // Runs from 0 at the top to 255 at the bottom; a single row is taken apart because rows -
        // 1 would divide by zero.
        const int v = rows == 1 ? 255 : int(std::floor(255.0 * i / (rows - 1)));
        std::fill_n(mask.scanLine(i), 8, std::uint8_t(v));
    }
    return mask;
}

std::optional<QImage> compose(const std::vector<Slice> &slices, int width, int totalHeight) {
    if (width <= 0 || totalHeight <= 0)
        return std::nullopt;
    QImage out(width, totalHeight, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return std::nullopt;
    // A new QImage holds uninitialised memory, and pixels that no slice covers must come out
    // transparent.
    out.fill(Qt::transparent);
    rowsWorkedHere += std::uint64_t(totalHeight);
    int y = 0;
    for (size_t i = 0; i < slices.size(); ++i) {
        const Slice &slice = slices[i];
        const QImage image = slice.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The overlap cannot reach above the rows already written, which keeps y - d + r from
        // going negative.
        const int d = std::min(y, slice.blend);
        if (i == 0 || d <= 0) {
            // The slice's own rows only: `blend` rows above its new ones are not wanted here.
            const int skip = std::max(0, image.height() - slice.newRows);
            for (int r = 0; r < slice.newRows && y + r < totalHeight; ++r) {
                const int src = std::min(image.height() - 1, skip + r);
                std::copy_n(reinterpret_cast<const quint32 *>(image.constScanLine(src)),
                            std::min(width, image.width()),
                            reinterpret_cast<quint32 *>(out.scanLine(y + r)));
            }
        } else {
            // The new rows are copied; the d rows above them fade in over what is there, from
            // nothing at the top of the overlap to all of the new slice at the seam.
            const int top = image.height() - slice.newRows - d;
            for (int r = 0; r < d; ++r) {
                const int src = top + r;
                if (src < 0)
                    continue;
                // With d = 5 the rows get 0, 63, 127, 191 and 255.
                const int alpha = d == 1 ? 255 : int(std::floor(255.0 * r / (d - 1)));
                const quint32 *from = reinterpret_cast<const quint32 *>(image.constScanLine(src));
                quint32 *to = reinterpret_cast<quint32 *>(out.scanLine(y - d + r));
                for (int x = 0; x < std::min(width, image.width()); ++x) {
                    const quint32 a = from[x], b = to[x];
                    quint32 mixed = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        const int ca = int((a >> shift) & 0xff), cb = int((b >> shift) & 0xff);
                        // Premultiplied colours can be mixed byte by byte, alpha included; adding
                        // 127 rounds to the nearest value.
                        mixed |= quint32((ca * alpha + cb * (255 - alpha) + 127) / 255) << shift;
                    }
                    to[x] = mixed;
                }
            }
            for (int r = 0; r < slice.newRows && y + r < totalHeight; ++r) {
                const int src = std::min(image.height() - 1, image.height() - slice.newRows + r);
                std::copy_n(reinterpret_cast<const quint32 *>(image.constScanLine(src)),
                            std::min(width, image.width()),
                            reinterpret_cast<quint32 *>(out.scanLine(y + r)));
            }
        }
        y += slice.newRows;
    }
    return out;
}

// `contentHeight_` is computed from `footer_`, so the class must declare `footer_` first: members
// are initialised in order of declaration.
Stitch::Stitch(const QImage &first, int detectedFooter)
    : width_(first.width()), height_(first.height()),
      footer_(usableFooter(detectedFooter, first.height())),
      contentHeight_(first.height() - footer_) {
    slices_.push_back({first.copy(0, 0, width_, contentHeight_), contentHeight_, 0});
    rowsWorkedHere += std::uint64_t(std::max(contentHeight_, 0));
}

// False leaves the stitch as it was, so the caller can try a later frame against the same
// `previous`. That must be the frame stitched last, or rows would be missing or doubled.
bool Stitch::add(const GrayFrame &previous, const GrayFrame &currentGray, const QImage &current) {
    const std::optional<double> dy = findScroll(previous, currentGray, footer_);
    if (!dy || *dy < minimumShift || current.size() != QSize(width_, height_))
        return false;
    const int r = std::min(contentHeight_, int(std::lround(*dy)));
    if (r <= 4)
        return false;
    const int b = std::min(std::max(contentHeight_ - r, 0), maximumBlend);
    // With 800 content rows and a shift of 300.4, r is 300: the crop takes rows 500 to 799 and the
    // b rows above them, which the image already holds.
    const QImage crop = current.copy(0, contentHeight_ - r - b, width_, r + b);
    rowsWorkedHere += std::uint64_t(r + b);
    if (crop.isNull())
        return false;
    slices_.push_back({crop, r, b});
    added_ += r;
    lastRows_ = r;
    return true;
}

bool Stitch::full() const {
    // Counts the footer that finish will still append. Being asked after an add, it can turn true
    // with the limit already passed by part of a slice.
    return contentHeight_ + added_ + footer_ > maximumRows;
}

// Works on a copy of the slices, so the stitch itself does not change. `lastFrame` should be the
// frame stitched last, since its rows above the footer are blended over the end of the content.
std::optional<QImage> Stitch::finish(const QImage &lastFrame) const {
    std::vector<Slice> slices = slices_;
    if (footer_ >= minimumFooter) {
        const int bf = std::max(0, std::min({contentHeight_ + added_, footer_, maximumBlend}));
        const QImage crop =
            lastFrame.copy(0, contentHeight_ - bf, width_, height_ - contentHeight_ + bf);
        if (!crop.isNull())
            slices.push_back({crop, footer_, bf});
    }
    int total = 0;
    for (const Slice &slice : slices)
        total += slice.newRows;
    return compose(slices, width_, total);
}

} // namespace pictavo::ScrollStitcher
