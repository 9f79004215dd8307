#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <vector>

namespace pictavo {

// One annotation as the video timeline sees it, in the canvas's list order (bottom layer first).
struct VideoTimelineRowTuple {
    int index = 0;
    double tIn = 0;
    double tOut = -1; // negative: to the end of the output
    std::vector<double> keys;
    QString label;
    QColor color;
    bool selected = false;
    double fadeIn = 0;
    double fadeOut = 0;
    double rowH = 30;
    bool hidden = false;
    bool locked = false;
    // 0 a video object, 1 line-like, 2 text, 3 anything else.
    int kind = 3;
    std::int64_t linkGroup = 0;
};

} // namespace pictavo
