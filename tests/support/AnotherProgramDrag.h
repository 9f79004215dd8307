#pragma once

#include "XdotoolDrag.h"

#include <QProcess>
#include <QTest>
#include <functional>

namespace pictavo::test {

// One drag from another program's window onto `to` in global coordinates: `source` is the drag
// source program (tests/video/timeline/tools/timeline_drag_source), `payload` what it carries
// (files, or "--text" and words). Waits up to 3 s after it for `landed` while the source still
// serves its data. The action the source saw taken (0 when the drop was refused), -1 when the
// drag could not be made.
inline int dragFromProgram(const QString &source, const QStringList &payload, QPoint to,
                           const std::function<bool()> &landed) {
    QProcess program;
    program.start(source, payload);
    if (!program.waitForStarted() || !QTest::qWaitFor([&] { return program.canReadLine(); }, 8000))
        return -1;
    const QStringList ready = QString::fromUtf8(program.readLine()).trimmed().split(' ');
    if (ready.size() != 5 || ready[0] != QStringLiteral("ready"))
        return -1;
    const QPoint from(ready[1].toInt() + ready[3].toInt() / 2,
                      ready[2].toInt() + ready[4].toInt() / 2);
    // A source still waiting for the target's answer to one position holds back the next, so a
    // drop right after the last step can carry a position from the way there. The hand settles
    // on the target with one more small move before letting go, as a person's does.
    QStringList steps = xdotoolDragArgs(from, to, 12, "0.4");
    steps.insert(steps.size() - 2, QStringLiteral("mousemove"));
    steps.insert(steps.size() - 2, QString::number(to.x() + 1));
    steps.insert(steps.size() - 2, QString::number(to.y()));
    steps.insert(steps.size() - 2, QStringLiteral("sleep"));
    steps.insert(steps.size() - 2, QStringLiteral("0.3"));
    QProcess hand;
    hand.start(QStringLiteral("xdotool"), steps);
    // The drop reaches this process through its own event loop, which runs while we wait.
    if (!hand.waitForStarted() || !QTest::qWaitFor([&] { return program.canReadLine(); }, 15000))
        return -1;
    const QByteArray done = program.readLine().trimmed();
    (void)QTest::qWaitFor(landed, 3000);
    hand.waitForFinished(3000);
    program.kill();
    program.waitForFinished(3000);
    return done.startsWith("done ") ? done.mid(5).toInt() : -1;
}

} // namespace pictavo::test
