/*
 * Checks the inspector's two rows of alignment buttons in three stages: as a plain table, through
 * simulated clicks with recorded callbacks, and with real pointer input beside a live canvas. The
 * section moves nothing itself. A click passes a mode to align, the number that comes back decides
 * whether updateInspectorMode follows, and focusCanvas runs in either case.
 */
#include "editor/inspector/AlignSection.h"
#include "EditorTestSupport.h"
#include "LookGrab.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "foundation/Localization.h"
#include "kit/inspector/IV2Seg.h"

#include "EventuallyTrue.h"
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// The label is created without a parent, so whoever receives it has to put it under a widget that
// will own it.
QWidget *header(const QString &title) {
    auto *label = new QLabel(title);
    label->setStyleSheet("color: white; font-weight: bold;");
    return label;
}

TEST(AlignSection, SegmentTable) {
    using M = Alignment::Mode;
    const std::vector<std::tuple<bool, int, std::optional<M>, const char *>> rows = {
        {false, 0, M::left, "左揃え"},  {false, 1, M::centerX, "左右中央"},
        {false, 2, M::right, "右揃え"}, {false, 3, M::distributeH, "左右に等間隔 (3個以上)"},
        {true, 0, M::top, "上揃え"},    {true, 1, M::centerY, "上下中央"},
        {true, 2, M::bottom, "下揃え"}, {true, 3, M::distributeV, "上下に等間隔 (3個以上)"},
        {false, -1, std::nullopt, ""},  {true, 4, std::nullopt, ""},
    };
    for (const auto &[vertical, segment, mode, tip] : rows) {
        SCOPED_TRACE(segment);
        EXPECT_EQ(AlignSection::modeFor(vertical, segment), mode);
        // The tooltip is the key in the user's language.
        EXPECT_EQ(AlignSection::segmentToolTip(vertical, segment), LE(QString::fromUtf8(tip)));
    }
}

// A click on a segment: the canvas aligns, the inspector refreshes only after a move, and the
// canvas gets the keys back either way.
TEST(AlignSection, ClickAlignsRefreshesAndFocuses) {
    AlignSection section(header);
    std::vector<Alignment::Mode> asked;
    int refreshes = 0, focuses = 0;
    // The fake align returns this number and captures it by reference, so changing it between
    // clicks changes what the next click reports.
    std::int64_t answer = 2;
    section.align = [&](Alignment::Mode m) {
        asked.push_back(m);
        return answer;
    };
    section.updateInspectorMode = [&] { ++refreshes; };
    section.focusCanvas = [&] { ++focuses; };
    // Nothing outside lays the section out, so it gets its size here, before the click positions
    // are taken from the segment rectangles.
    section.resize(section.sizeHint());
    const auto click = [](IV2Seg *seg, int i) {
        QTest::mouseClick(seg, Qt::LeftButton, {}, seg->segmentRect(i).center().toPoint());
    };
    click(section.alignVSeg(), 3);
    // With 0 returned, the second click must leave refreshes at 1 while focuses still rises to 2.
    answer = 0;
    click(section.alignHSeg(), 1);
    EXPECT_EQ(asked, (std::vector{Alignment::Mode::distributeV, Alignment::Mode::centerX}));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(focuses, 2);
    EXPECT_EQ(section.alignHSeg()->width(), 244);
    EXPECT_EQ(section.alignVSeg()->width(), 244);
    EXPECT_EQ(section.alignHSeg()->trackingMode(), IV2Seg::Tracking::momentary);
}

// On the real X server, xdotool clicks "右揃え" next to a canvas with two annotations selected.
TEST(AlignSectionX, RightAlignClickOnTheRealServer) {
    // xdotool moves the pointer of an X server, so the click can only arrive when Qt runs on xcb.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QWidget window;
    window.setStyleSheet("background: #202124;");
    auto *row = new QHBoxLayout(&window);
    auto canvas = test::openCanvas(test::plainCapture(300, 200));
    // The window owns the canvas as its parent from here on, so the unique_ptr gives it up.
    CanvasView *view = canvas.release();
    view->setParent(&window);
    view->applyWorkspaceFrame();
    view->setFixedSize(view->size()); // the canvas's own size inside the row
    auto *section = new AlignSection(header, &window);
    row->addWidget(view);
    row->addWidget(section, 0, Qt::AlignTop);
    CanvasDocument &doc = view->document();
    // The right edges are 80 and 200. Aligning right takes the larger one, so the rect moves by
    // 120 and the ellipse stays.
    doc.setAnnotations({Annotation(Tool::rect, {20, 20}, {80, 60}, Color::rgba(1, 0, 0)),
                        Annotation(Tool::ellipse, {40, 100}, {200, 160}, Color::rgba(0, 0, 1))});
    doc.setSelection({0, 1});
    int refreshes = 0;
    section->align = [view](Alignment::Mode m) { return view->align(m); };
    section->updateInspectorMode = [&] { ++refreshes; };
    section->focusCanvas = [view] { view->setFocus(Qt::OtherFocusReason); };
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTest::qWait(300);
    // Focus starts on the other row, so the hasFocus() check at the end passes only if the click
    // handed focus to the canvas.
    section->alignVSeg()->setFocus();

    IV2Seg *h = section->alignHSeg();
    // xdotool takes screen coordinates, while segmentRect is relative to the widget.
    const QPoint target = h->mapToGlobal(h->segmentRect(2).center().toPoint());
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", QString::number(target.x()), QString::number(target.y()),
                              "sleep", "0.2", "click", "1"});
    ASSERT_TRUE(xdotool.waitForStarted());
    ASSERT_EVENTUALLY(refreshes == 1, 8000);
    xdotool.waitForFinished(3000);
    QTest::qWait(200);

    const auto right = [&](std::size_t i) {
        return AnnotationGeometry::annotationBounds(doc.annotations()[i]).right();
    };
    EXPECT_NEAR(right(0), right(1), 1e-9);
    EXPECT_NEAR(right(0), 200, 1e-9);
    // Both annotations belong to one step, and the setup calls above recorded none.
    EXPECT_EQ(doc.undoStack.size(), 1u);
    EXPECT_EQ(h->selectedSegment(), -1);
    EXPECT_EQ(section->alignVSeg()->selectedSegment(), -1);
    EXPECT_TRUE(view->hasFocus());

    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("AlignSection"));
    EXPECT_TRUE(window.grab().save(dir + "/align-section.png"));
    EXPECT_TRUE(section->grab().save(dir + "/align-section-only.png"));
}

} // namespace
} // namespace pictavo
