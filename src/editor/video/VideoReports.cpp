#include "editor/video/VideoReports.h"

#include "video/model/RemovedRanges.h"
#include "video/playback/TrackTimeline.h"

#include <algorithm>

namespace pictavo::VideoReports {

double outputDuration(const TrackTimeline &t) {
    const double tail = std::max(t.tailExtension, 0.0);
    if (t.baseHidden)
        return std::max(tail, 0.01);
    // Overlapping ranges are merged before they are taken away: subtracting each on its own
    // would count shared time twice and report a length shorter than what plays.
    return removedranges::keptLength(t.trimIn, t.trimOut, t.removedRanges) + tail;
}

QString sizeConstraintText(int attribute, double constant) {
    return QStringLiteral("%1=%2 act=true prio=1000.0")
        .arg(attribute)
        .arg(QString::number(constant, 'f', 1));
}

} // namespace pictavo::VideoReports
