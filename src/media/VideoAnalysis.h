#pragma once

#include "foundation/Error.h"
#include "media/MovieFrames.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace pictavo {

// Questions an automated editor asks about footage, answered from the decoded frames: where
// the hard cuts are, how one region changes over a short window, what colour one region has.
// Blocking (callers run them on a worker); each answer is a reply object ready to send.
class VideoAnalysis {
public:
    class Fail : public Error {
    public:
        explicit Fail(std::string m);
        std::string m;
    };

    struct FrameInfo {
        double fps = 30;     // the stream's average frame rate, 30 when it names none
        double duration = 0; // the whole file's
    };
    struct Mean {
        double r = 0, g = 0, b = 0, luma = 0; // 0-255
    };

    // Hard cuts of [from, to] (to ≤ 0: the end) and the shot lengths between them.
    static nlohmann::json sceneCuts(const std::string &path, double from, double to);
    // How the region (stored-frame pixels) changes over [from, to], at most 30 s.
    static nlohmann::json motionTrace(const std::string &path, double from, double to, double x,
                                      double y, double w, double h);
    // The mean colour of a region (upright-frame pixels) of the frame at max(t, 0).
    static nlohmann::json colorSample(const std::string &path, double t, double x, double y,
                                      double w, double h);

    // Every frame of the range, in order, with its time in seconds (stored orientation); with
    // `rows`, only those rows of each frame are sure to hold the picture.
    static FrameInfo readFrames(const std::string &path, double from, double to,
                                const std::function<void(double, const BgraFrame &)> &cb,
                                const MovieFrames::RowsWanted &rows = {});
    // The mean luminance of each of cols × rows cells, row by row, from every 8th pixel of every
    // 8th row of each cell.
    static std::vector<float> luminanceGrid(const BgraFrame &frame, int cols, int rows);
    // The picture rows luminanceGrid reads of a frame `height` high, in increasing order.
    static std::vector<int> luminanceGridRows(int height, int rows);
    static Mean regionMean(const BgraFrame &frame, double x, double y, double w, double h);
    // The cut times among frame differences (time, mean grid difference) in time order.
    static std::vector<double> cutTimes(const std::vector<std::pair<double, double>> &diffs);
};

} // namespace pictavo
