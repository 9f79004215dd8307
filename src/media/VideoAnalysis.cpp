/*
 * Measures the pictures of a movie and returns the findings as JSON: hard cuts with shot lengths,
 * the course of change in one region, and the colour of a rectangle in a single frame. The first
 * two stream frames through readFrames into a callback that reduces each picture to a few numbers
 * and compares them with the previous picture's. Thresholds are derived after the read has ended,
 * because they depend on the whole series. The colour sample takes another path, through a still
 * frame turned upright. The working state lives in locals of each call, and failures leave as
 * exceptions.
 */
#include "media/VideoAnalysis.h"

#include "platform/MovieReader.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pictavo {

namespace {

double rounded(double v, int decimals) {
    const double k = std::pow(10.0, decimals);
    return std::round(v * k) / k;
}

// The weights add up to 1, so 8-bit channels give a result from 0 to 255. luminanceGrid spells out
// the same weights in float; a change here has to be made there too.
double luminance(double r, double g, double b) {
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

// The error_code overload makes a failing lookup, such as a denied directory, answer false instead
// of throwing.
bool fileExists(const std::string &path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

} // namespace

// The base is initialised before the member, so Error receives the message before it is moved into
// m.
VideoAnalysis::Fail::Fail(std::string message) : Error(message), m(std::move(message)) {}

// Opens the movie, clips the range and passes the frames in it to `cb`. A negative `from` becomes
// 0, and a `to` of 0 or less means the end of the movie: from -2 to 15 in a 10 s file reads 0 to
// 10.
VideoAnalysis::FrameInfo
VideoAnalysis::readFrames(const std::string &path, double from, double to,
                          const std::function<void(double, const BgraFrame &)> &cb,
                          const MovieFrames::RowsWanted &rows) {
    if (!fileExists(path))
        throw Fail("no such file: " + path);
    bool noVideo = false;
    std::string error;
    const auto frames = MovieFrames::open(path, &noVideo, &error);
    if (!frames)
        throw Fail(noVideo ? "no video track: " + path : error);
    FrameInfo info;
    const double rate = frames->averageFrameRate();
    // Callers get a usable rate even when the movie reports none.
    info.fps = rate > 0 ? rate : 30;
    info.duration = frames->duration();
    const double start = std::max(from, 0.0);
    const double end = to > 0 ? std::min(info.duration, to) : info.duration;
    // Written as a negation so that a NaN bound is refused as well.
    if (!(start < end))
        throw Fail("empty time range");
    if (!frames->read(start, end, cb, rows))
        throw Fail("cannot read video: " + path);
    return info;
}

namespace {

// The grid samples every 8th pixel of every 8th row of each cell.
constexpr int gridStep = 8;

// The first pixel of cell `index` of cells `length` long and the end of its samples.
std::pair<int, int> gridCell(int index, int length, int limit) {
    // The end stops at the picture's edge. In a picture 5 rows high with 9 grid rows, cells are 1
    // long and cell 7 becomes {7, 5}, which yields no samples.
    return {index * length, std::min((index + 1) * length, limit)};
}

} // namespace

// Lists the rows luminanceGrid will read, so the two must use the same cell height, gridCell and
// gridStep; a row missing here would be read there without having been converted. At height 1080
// with 9 grid rows, cells are 120 high and give 15 rows each, 135 in all.
std::vector<int> VideoAnalysis::luminanceGridRows(int height, int rows) {
    std::vector<int> wanted;
    if (rows <= 0)
        return wanted;
    const int ch = std::max(1, height / rows);
    for (int i = 0; i < rows; ++i) {
        const auto [first, end] = gridCell(i, ch, height);
        for (int y = first; y < end; y += gridStep)
            wanted.push_back(y);
    }
    return wanted;
}

// Mean luminance per cell, row by row from the top left. Pixels left over by the integer division,
// at the right and bottom edges, belong to no cell.
std::vector<float> VideoAnalysis::luminanceGrid(const BgraFrame &f, int cols, int rows) {
    std::vector<float> grid;
    if (!f.data || cols <= 0 || rows <= 0)
        return grid;
    grid.reserve(std::size_t(cols) * rows);
    const int cw = std::max(1, f.width / cols);
    const int ch = std::max(1, f.height / rows);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            float sum = 0;
            int n = 0;
            const auto [y0, y1] = gridCell(i, ch, f.height);
            const auto [x0, x1] = gridCell(j, cw, f.width);
            for (int y = y0; y < y1; y += gridStep) {
                // Rows are addressed by stride, which may be larger than width * 4. Pixel bytes
                // are in the order blue, green, red.
                const std::uint8_t *row = f.data + std::size_t(y) * f.stride;
                for (int x = x0; x < x1; x += gridStep) {
                    const std::uint8_t *p = row + std::size_t(x) * 4;
                    sum += p[0] * 0.114f + p[1] * 0.587f + p[2] * 0.299f;
                    ++n;
                }
            }
            // A cell without samples counts as 0, which keeps the grid at cols * rows values and
            // comparable between frames.
            grid.push_back(n ? sum / float(n) : 0.f);
        }
    return grid;
}

VideoAnalysis::Mean VideoAnalysis::regionMean(const BgraFrame &f, double x, double y, double w,
                                              double h) {
    if (!f.data || f.width <= 0 || f.height <= 0)
        return {};
    // Clips one axis to the picture but keeps at least one pixel, so n below cannot be 0. With a
    // limit of 1920, origin 1900 and length 100 give 1900 to 1920, and origin 3000 gives 1919 to
    // 1920.
    const auto span = [](double origin, double length, int limit) {
        const int a = std::clamp(int(origin), 0, limit - 1);
        const int b = std::min(std::max(int(origin + length), a + 1), limit);
        return std::pair{a, b};
    };
    const auto [x0, x1] = span(x, w, f.width);
    const auto [y0, y1] = span(y, h, f.height);
    const int smaller = std::min(y1 - y0, x1 - x0);
    // Bounds the work on large regions while keeping at least 64 samples along the shorter side:
    // 1080 gives a step of 16, and anything below 128 reads every pixel.
    const int step = smaller < 64 ? 1 : smaller / 64;
    double r = 0, g = 0, b = 0;
    long n = 0;
    for (int yy = y0; yy < y1; yy += step) {
        const std::uint8_t *row = f.data + std::size_t(yy) * f.stride;
        for (int xx = x0; xx < x1; xx += step) {
            const std::uint8_t *p = row + std::size_t(xx) * 4;
            b += p[0];
            g += p[1];
            r += p[2];
            ++n;
        }
    }
    r /= double(n);
    g /= double(n);
    b /= double(n);
    return {r, g, b, luminance(r, g, b)};
}

// Picks the times whose difference stands out from the series, given as (time, difference) in time
// order.
std::vector<double> VideoAnalysis::cutTimes(const std::vector<std::pair<double, double>> &diffs) {
    std::vector<double> cuts;
    const std::size_t n = diffs.size();
    if (n == 0)
        return cuts;
    double mean = 0;
    for (const auto &[t, d] : diffs)
        mean += d;
    mean /= double(n);
    double var = 0;
    for (const auto &[t, d] : diffs)
        var += (d - mean) * (d - mean);
    const double sigma = std::sqrt(var / double(n));
    // The threshold adapts to the material, with a floor of 10 for nearly still footage. For 99
    // differences of 2 and one of 60, the mean is 2.58 and sigma about 5.77, so the threshold is
    // about 25.7 and the 60 passes.
    const double threshold = std::max({mean + 4 * sigma, 3 * mean, 10.0});
    for (std::size_t i = 0; i < n; ++i) {
        const auto [t, d] = diffs[i];
        // A cut must also be a local peak. Equal neighbours both qualify, and the spacing test
        // then keeps the first.
        if (!(d > threshold) || (i > 0 && d < diffs[i - 1].second) ||
            (i + 1 < n && d < diffs[i + 1].second))
            continue;
        // Spacing is measured from the last accepted cut: after one at 1.00 s, a peak at 1.20 s is
        // dropped.
        if (cuts.empty() || t > cuts.back() + 0.25)
            cuts.push_back(t);
    }
    return cuts;
}

nlohmann::json VideoAnalysis::sceneCuts(const std::string &path, double from, double to) {
    std::vector<std::pair<double, double>> diffs;
    std::vector<float> previous;
    constexpr int cols = 16, rows = 9;
    // Only the rows the grid samples are converted from the decoded picture.
    const auto gridRows = [](int, int height) { return luminanceGridRows(height, rows); };
    const auto sample = [&](double t, const BgraFrame &frame) {
        std::vector<float> grid = luminanceGrid(frame, cols, rows);
        // The first frame has nothing to compare with. A difference carries the later frame's
        // time, so a cut is placed at the first frame of the new shot.
        if (!previous.empty() && previous.size() == grid.size()) {
            double sum = 0;
            for (std::size_t k = 0; k < grid.size(); ++k)
                sum += std::fabs(double(grid[k]) - double(previous[k]));
            diffs.emplace_back(t, sum / double(grid.size()));
        }
        previous = std::move(grid);
    };
    const FrameInfo info = readFrames(path, from, to, sample, gridRows);
    if (diffs.empty())
        throw Fail("no frames decoded");
    const std::vector<double> cuts = cutTimes(diffs);

    // The outer bounds repeat the clipping in readFrames and must stay in step with it, or the
    // first and last shot lengths would not match the range read.
    std::vector<double> bounds{std::max(from, 0.0)};
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    bounds.push_back(to > 0 ? std::min(info.duration, to) : info.duration);
    std::vector<double> shots;
    // Slivers of 0.01 s or less are not counted as shots, so the shot count need not be the number
    // of cuts plus one. A 10 s movie with cuts at 4 and 7 gives shots of 4, 3 and 3.
    for (std::size_t i = 1; i < bounds.size(); ++i)
        if (bounds[i] - bounds[i - 1] > 0.01)
            shots.push_back(bounds[i] - bounds[i - 1]);
    nlohmann::json shot{{"count", shots.size()}};
    if (!shots.empty()) {
        std::vector<double> sorted = shots;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double s : shots)
            sum += s;
        shot["avg"] = rounded(sum / double(shots.size()), 3);
        // For an even count this is the upper of the two middle values: shots of 2 and 4 give 4.
        shot["median"] = rounded(sorted[sorted.size() / 2], 3);
        shot["min"] = rounded(sorted.front(), 3);
        shot["max"] = rounded(sorted.back(), 3);
    }
    nlohmann::json cutList = nlohmann::json::array();
    for (double c : cuts)
        cutList.push_back(rounded(c, 3));
    return {{"ok", true},
            {"fps", rounded(info.fps, 3)},
            {"duration", rounded(info.duration, 3)},
            {"count", cuts.size()},
            {"cuts", cutList},
            {"shot", shot},
            {"note", "hard cuts via 16x9 luminance-grid frame differencing; dissolves/fast pans "
                     "may be missed or double-counted — verify ambiguous spots with motionTrace"}};
}

nlohmann::json VideoAnalysis::motionTrace(const std::string &path, double from, double to, double x,
                                          double y, double w, double h) {
    if (!(to > from))
        throw Fail("need from < to");
    if (to - from > 30)
        throw Fail("window too long (max 30s) — narrow [from,to] around the transition");
    struct Record {
        double t, luma, change;
    };
    std::vector<Record> records;
    std::optional<Mean> previous;
    const FrameInfo info = readFrames(path, from, to, [&](double t, const BgraFrame &frame) {
        const Mean m = regionMean(frame, x, y, w, h);
        // Mean absolute change of the three channels, so a shift of hue at equal brightness still
        // registers.
        const double change = previous
                                  ? (std::fabs(m.r - previous->r) + std::fabs(m.g - previous->g) +
                                     std::fabs(m.b - previous->b)) /
                                        3
                                  : 0;
        records.push_back({t, m.luma, change});
        previous = m;
    });
    // Two frames make one change, the least needed for the median below to have an element.
    if (records.size() < 2)
        throw Fail("no frames decoded");
    std::vector<double> changes;
    // Starts at 1 because the first record's 0 is a placeholder, not a measured change.
    for (std::size_t i = 1; i < records.size(); ++i)
        changes.push_back(records[i].change);
    std::vector<double> sorted = changes;
    std::sort(sorted.begin(), sorted.end());
    // The median is barely moved by a few large jumps, so a cut does not raise its own threshold.
    // A median of 2 gives 8; a median of 0.5 would give 2 and is lifted to 6.
    const double threshold = std::max(4 * sorted[sorted.size() / 2], 6.0);
    std::vector<double> changed;
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i].change > threshold)
            changed.push_back(records[i].t);
    const double shown = rounded(threshold, 1);
    nlohmann::json analysis;
    if (changed.empty()) {
        char note[128];
        std::snprintf(note, sizeof note,
                      "no change above noise floor in the window (threshold %.1f)", shown);
        analysis = {{"kind", "static"}, {"note", note}};
    } else {
        const double first = changed.front(), last = changed.back();
        // A span of up to one and a half frame durations is a cut. At 30 fps that is 0.05 s, so
        // two neighbouring changed frames still pass, while three, about 0.067 s apart, make a
        // fade or motion.
        analysis = {
            {"kind", last - first <= 1.5 / std::max(info.fps, 1.0) ? "cut" : "fade_or_motion"},
            {"firstChange", rounded(first, 3)},
            {"lastChange", rounded(last, 3)},
            {"durationSec", rounded(last - first, 3)},
            {"threshold", shown}};
    }
    nlohmann::json series = nlohmann::json::array();
    for (const Record &r : records)
        series.push_back(
            {{"t", rounded(r.t, 3)}, {"luma", rounded(r.luma, 1)}, {"diff", rounded(r.change, 1)}});
    // The region is the caller's request cut to integers, not the part regionMean clipped to the
    // picture.
    return {{"ok", true},
            {"fps", rounded(info.fps, 3)},
            {"region", {std::int64_t(x), std::int64_t(y), std::int64_t(w), std::int64_t(h)}},
            {"analysis", analysis},
            {"series", series}};
}

nlohmann::json VideoAnalysis::colorSample(const std::string &path, double t, double x, double y,
                                          double w, double h) {
    if (!fileExists(path))
        throw Fail("no such file: " + path);
    std::string error;
    const auto movie = MovieReader::open(path, &error);
    if (!movie)
        throw Error(error);
    auto frame = movie->frameAt(std::max(t, 0.0), 0, &error);
    if (!frame)
        throw Error(error);
    // Upright: the display matrix turns the stored picture (its translation only places it).
    const QTransform turn = movie->preferredTransform();
    // Turning comes before the rectangle is applied, so x and y refer to the upright picture:
    // 1920x1080 turned by 90 degrees is addressed as 1080x1920.
    QImage image = turn.isIdentity() ? *frame : frame->transformed(turn);
    // The QRgb cast below needs 32-bit pixels in this layout.
    image = image.convertToFormat(QImage::Format_RGB32);
    const int W = image.width(), H = image.height();
    if (W <= 0 || H <= 0)
        throw Fail("cannot render frame");
    // The rectangle is clipped but never empty: at width 1080, x = 1070 with w = 50 reads 10
    // columns, and w = 0 reads one. The result's rect reports these clipped values.
    const int x0 = std::clamp(int(x), 0, W - 1);
    const int y0 = std::clamp(int(y), 0, H - 1);
    const int rw = std::min(W - x0, std::max(int(w), 1));
    const int rh = std::min(H - y0, std::max(int(h), 1));
    double sum[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
    for (int yy = y0; yy < y0 + rh; ++yy) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(yy));
        for (int xx = x0; xx < x0 + rw; ++xx) {
            const double c[3] = {double(qRed(row[xx])), double(qGreen(row[xx])),
                                 double(qBlue(row[xx]))};
            for (int k = 0; k < 3; ++k) {
                sum[k] += c[k];
                squares[k] += c[k] * c[k];
            }
        }
    }
    const double n = double(rw) * rh;
    double mean[3], sd[3];
    for (int k = 0; k < 3; ++k) {
        mean[k] = sum[k] / n;
        // Variance as the mean of squares minus the squared mean: 10 and 20 give 250 - 225 = 25, a
        // deviation of 5. On a flat colour rounding can push it just below zero, where the square
        // root would be NaN.
        sd[k] = std::sqrt(std::max(0.0, squares[k] / n - mean[k] * mean[k]));
    }
    // Holds "#", six digits and the terminator; rounded means stay within 0 to 255, so two digits
    // per channel are enough.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", int(std::lround(mean[0])),
                  int(std::lround(mean[1])), int(std::lround(mean[2])));
    return {{"ok", true},
            {"t", rounded(t, 3)},
            {"hex", hex},
            {"pixels", rw * rh},
            {"rect", {x0, y0, rw, rh}},
            {"rgb", {rounded(mean[0], 1), rounded(mean[1], 1), rounded(mean[2], 1)}},
            {"stddev", {rounded(sd[0], 1), rounded(sd[1], 1), rounded(sd[2], 1)}},
            {"luma", rounded(luminance(mean[0], mean[1], mean[2]), 1)}};
}

} // namespace pictavo
