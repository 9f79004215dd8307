#pragma once

// The figures the recording benchmarks read off a run: the CPU time a process (or its waited-for
// children) spent, and how many of a movie's 1/fps slots hold a frame (ffprobe's packet times).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cmath>
#include <set>
#include <sys/resource.h>

namespace pictavo::bench {

// User and system seconds of RUSAGE_SELF or RUSAGE_CHILDREN.
inline double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The 1/fps slots of the movie's first video stream that hold a frame.
inline long long filledSlots(const QString &file, int fps) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time",
                        "-of", "csv=p=0", file});
    p.waitForFinished(600000);
    std::set<long long> filled;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok)
            filled.insert((long long)(std::floor(t * fps + 1e-3)));
    }
    return (long long)(filled.size());
}

} // namespace pictavo::bench
