#pragma once

#include "document/Annotation.h"

#include <vector>

namespace pictavo::test {

// A rectangle shown from tIn to tOut (-1: to the end) with keyframes at `keys`.
inline Annotation timelineBar(double tIn, double tOut, const std::vector<double> &keys = {}) {
    Annotation a(Tool::rect, {10, 10}, {40, 40}, Color::rgba(1, 0, 0, 1));
    a.animTIn = tIn;
    a.animTOut = tOut;
    for (double t : keys) {
        AnimKeyframe k;
        k.t = t;
        a.animKeys.push_back(k);
    }
    return a;
}

// A video object shown from tIn to tOut playing srcIn … srcOut of its movie.
inline Annotation timelineClip(double tIn, double tOut, double srcIn, double srcOut) {
    Annotation a = timelineBar(tIn, tOut);
    a.tool = Tool::object;
    a.videoObjectPath = QStringLiteral("/m/clip.mp4");
    a.videoSrcIn = srcIn;
    a.videoSrcOut = srcOut;
    return a;
}

inline std::vector<double> keyTimes(const Annotation &a) {
    std::vector<double> out;
    for (const AnimKeyframe &k : a.animKeys)
        out.push_back(k.t);
    return out;
}

} // namespace pictavo::test
