#pragma once

#include <QString>

namespace pictavo {

struct TrackTimeline;

// The arithmetic behind the video state reports of the control server.
namespace VideoReports {

// The base's own output length, clips ignored: the tail alone (at least 0.01) when the base is
// hidden, else the trim less the removed ranges (merged, so time two ranges share counts once;
// at least 0.01) plus a positive tail.
double outputDuration(const TrackTimeline &timeline);

// A fixed size of a Qt widget written as a layout constraint would be: the attribute number
// (7 width, 8 height), "=", the constant, then " act=true prio=1000.0".
QString sizeConstraintText(int attribute, double constant);

} // namespace VideoReports

} // namespace pictavo
