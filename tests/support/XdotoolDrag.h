#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

namespace pictavo::test {

// xdotool arguments for a left-button drag a person would make: move to `from`, wait, press,
// move to `to` in `steps` even steps 50 ms apart, wait `releasePause` seconds, release.
inline QStringList xdotoolDragArgs(QPoint from, QPoint to, int steps, const char *releasePause) {
    QStringList args{QStringLiteral("mousemove"), QString::number(from.x()),
                     QString::number(from.y()),   QStringLiteral("sleep"),
                     QStringLiteral("0.2"),       QStringLiteral("mousedown"),
                     QStringLiteral("1")};
    for (int step = 1; step <= steps; ++step) {
        const QPoint p = from + (to - from) * step / steps;
        args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
             << QString::number(p.x()) << QString::number(p.y());
    }
    args << QStringLiteral("sleep") << QString::fromLatin1(releasePause)
         << QStringLiteral("mouseup") << QStringLiteral("1");
    return args;
}

} // namespace pictavo::test
