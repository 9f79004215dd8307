#include "TimelineTestSupport.h"
#include "XdotoolDrag.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

using DI = VideoTimelineView::DropIndicator;

// One drag from another program's window onto `to` in global coordinates, carrying `payload`
// (files, or "--text" and words); waits up to 3 s after it for `landed` while the source still
// serves its data. The action the source saw taken (0 when the drop was refused), -1 when the
// drag could not be made.
int dragFromAnotherProgram(const QStringList &payload, QPoint to,
                           const std::function<bool()> &landed) {
    QProcess source;
    source.start(QStringLiteral(TIMELINE_DRAG_SOURCE), payload);
    if (!source.waitForStarted() || !QTest::qWaitFor([&] { return source.canReadLine(); }, 8000))
        return -1;
    const QStringList ready = QString::fromUtf8(source.readLine()).trimmed().split(' ');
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
    if (!hand.waitForStarted() || !QTest::qWaitFor([&] { return source.canReadLine(); }, 15000))
        return -1;
    const QByteArray done = source.readLine().trimmed();
    (void)QTest::qWaitFor(landed, 3000);
    hand.waitForFinished(3000);
    source.kill();
    source.waitForFinished(3000);
    return done.startsWith("done ") ? done.mid(5).toInt() : -1;
}

// Files dragged from another X client by a real pointer: the XDND conversation carries them in
// as text/uri-list, and the half of the clip under the pointer decides before or after.
TEST(VideoTimelineDropX, FilesFromAnotherProgramLandOnTheClipsHalf) {
    if (!onRealXServer())
        GTEST_SKIP() << "needs the xcb platform and xdotool";
    TrackTimeline track;
    track.duration = track.trimOut = 10;
    VideoTimelineView view;
    view.setTrack(&track);
    view.resize(1150, 200);
    VideoTimelineView::Row base, clip;
    base.annIndex = -1;
    clip.annIndex = 4;
    clip.tIn = 1;
    clip.tOut = 3;
    view.setRows({base, clip});
    std::vector<std::pair<QString, std::optional<DI>>> dropped;
    view.onDropFile = [&](const QString &f, auto target) { dropped.emplace_back(f, target); };
    view.move(40, 60);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A loaded server may place and size the window later than it shows it: the pointer's
    // targets are taken once its place and rows have held still for a moment.
    const auto placed = [&] {
        return std::make_pair(view.mapToGlobal(QPoint(0, 0)), view.rowRect(1).y);
    };
    auto last = placed();
    for (int still = 0, waited = 0; still < 300 && waited < 5000; waited += 50) {
        QTest::qWait(50);
        const auto now = placed();
        still = now == last && view.size() == QSize(1150, 200) ? still + 50 : 0;
        last = now;
    }

    const int y = int(view.rowRect(1).y + 10);
    const QString a = QStringLiteral("/tmp/timeline drop/a.mov"), b = QStringLiteral("/tmp/b.mov");
    const auto count = [&](std::size_t n) { return [&dropped, n] { return dropped.size() >= n; }; };
    EXPECT_EQ(dragFromAnotherProgram({a, b}, view.mapToGlobal(QPoint(150, y)), count(2)),
              Qt::CopyAction);
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0].first, a);
    EXPECT_EQ(dropped[1].first, b);
    for (const auto &d : dropped)
        EXPECT_EQ(d.second, (DI{4, true}));
    EXPECT_FALSE(view.dropIndicator());

    dropped.clear();
    EXPECT_EQ(dragFromAnotherProgram({"--text", a}, view.mapToGlobal(QPoint(150, y)), count(1)), 0);
    EXPECT_TRUE(dropped.empty());
    EXPECT_FALSE(view.dropIndicator());

    EXPECT_EQ(dragFromAnotherProgram({b}, view.mapToGlobal(QPoint(800, y)), count(1)),
              Qt::CopyAction);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].first, b);
    EXPECT_FALSE(dropped[0].second); // empty space: no target, the editor decides
}

} // namespace
} // namespace pictavo::test
