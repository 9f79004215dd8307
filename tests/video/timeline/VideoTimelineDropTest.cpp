/*
 * Sends made-up drag and drop events straight to a timeline view, with no window shown and no
 * window system involved. A move sets the drop indicator that the view exposes, and a drop hands
 * each local file to onDropFile together with its target. The target names a clip and the side of
 * it, or is empty over free space. Plain text is refused at both stages, even when it spells a
 * path.
 */
#include "video/playback/TrackTimeline.h"
#include "video/timeline/VideoTimelineView.h"

#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

TEST(VideoTimelineDrop, LocalFilesLandBeforeOrAfterAClipAndTextIsRefused) {
    TrackTimeline track;
    track.duration = track.trimOut = 10;
    VideoTimelineView view;
    view.setTrack(&track);
    view.resize(1150, 200);
    VideoTimelineView::Row base, clip;
    // The clip is row 1 but has annIndex 4; the indicators below carry the 4, not the row's
    // position.
    base.annIndex = -1;
    clip.annIndex = 4;
    clip.tIn = 1;
    clip.tOut = 3;
    view.setRows({base, clip});
    const double y = view.rowRect(1).y + 10;
    std::vector<std::pair<QString, std::optional<VideoTimelineView::DropIndicator>>> dropped;
    view.onDropFile = [&](const QString &f, auto target) { dropped.emplace_back(f, target); };

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.mov"), QUrl::fromLocalFile("/tmp/b.mov"),
                   QUrl("https://example.com/c.mov")});
    QMimeData text;
    text.setText("/tmp/a.mov");

    // As from the window system: an enter, then the move under test.
    const auto move = [&](const QMimeData &m, QPointF p) {
        QDragEnterEvent enter(p.toPoint(), Qt::CopyAction, &m, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&view, &enter);
        QDragMoveEvent ev(p.toPoint(), Qt::CopyAction, &m, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&view, &ev);
        return ev.isAccepted();
    };
    const auto drop = [&](const QMimeData &m, QPointF p) {
        QDropEvent ev(p, Qt::CopyAction, &m, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&view, &ev);
        return ev.isAccepted();
    };
    using DI = VideoTimelineView::DropIndicator;
    // The clip runs from 1 to 3 s; x 150 falls in its first half, giving true for before, and x
    // 250 in its second.
    EXPECT_TRUE(move(files, {150, y}));
    EXPECT_EQ(view.dropIndicator(), (DI{4, true}));
    EXPECT_TRUE(move(files, {250, y}));
    EXPECT_EQ(view.dropIndicator(), (DI{4, false}));
    // Refusing the text also clears the indicator left by the files' last move.
    EXPECT_FALSE(move(text, {150, y}));
    EXPECT_FALSE(view.dropIndicator());

    // No indicator is set at this point, so the target comes from the drop's own position.
    EXPECT_TRUE(drop(files, {150, y}));
    EXPECT_FALSE(view.dropIndicator());
    ASSERT_EQ(dropped.size(), 2u); // the remote address is not a file
    EXPECT_EQ(dropped[0].first, "/tmp/a.mov");
    EXPECT_EQ(dropped[1].second, (DI{4, true}));

    dropped.clear();
    EXPECT_FALSE(drop(text, {150, y}));
    EXPECT_TRUE(dropped.empty());
    EXPECT_TRUE(move(files, {800, y})); // empty space: taken with no target, the editor decides
    EXPECT_FALSE(view.dropIndicator());
    EXPECT_TRUE(drop(files, {800, y}));
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_FALSE(dropped[0].second);
}

} // namespace
} // namespace pictavo::test
