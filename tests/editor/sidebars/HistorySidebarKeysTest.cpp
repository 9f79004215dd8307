// The canvas's select-all and arrow keys while the pointer is over the history sidebar: the
// whole list joins the multi-selection, the arrows open the neighbouring document or (with
// Shift) grow the selection, and with the pointer elsewhere the canvas keeps its keys.
#include "../../support/EventuallyTrue.h"
#include "../window/EditorWindowFixture.h"
#include "../window/SessionTestSupport.h"
#include "canvas/CanvasView.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/sidebars/LibrarySidebar.h"
#include "kit/rows/HistoryRubberBandView.h"
#include "kit/rows/HistoryThumbButton.h"

#include <QTest>
#include <set>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

class HistoryKeysTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        emptyFolder(library());
        HistorySidebar::hooks().pointerOver = [this](const HistorySidebar &) { return over; };
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        HistorySidebar::hooks() = {};
    }
    // An editor of the first of three library files, its rows listed.
    AnnotationEditor *openOfThree() {
        writeShot("k1.png");
        writeShot("k2.png");
        const auto first = writeShot("k3.png");
        AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(first), first);
        EXPECT_TRUE(eventuallyTrue([&] { return e->historySidebar().urls().size() == 3; }));
        return e;
    }
    static std::set<fs::path> rowsMarked(HistorySidebar &s) {
        std::set<fs::path> out;
        for (const auto &[url, row] : s.rowByURL())
            if (row && row->multiSelected())
                out.insert(url);
        return out;
    }
    static std::set<fs::path> range(HistorySidebar &s, std::size_t from, std::size_t to) {
        return std::set<fs::path>(s.urls().begin() + std::ptrdiff_t(from),
                                  s.urls().begin() + std::ptrdiff_t(to) + 1);
    }
    bool over = true;
};

TEST_F(HistoryKeysTest, CtrlAOverTheSidebarSelectsEveryRowAndElsewhereTheAnnotations) {
    AnnotationEditor *e = openOfThree();
    HistorySidebar &s = e->historySidebar();
    CanvasView &canvas = *e->canvas();
    addRectangle(*e);
    canvas.deselectAll();

    // Over the canvas the canvas selects its annotations and the list is left alone.
    over = false;
    QTest::keyClick(&canvas, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(s.multiSelection.empty());
    EXPECT_EQ(canvas.document().selection().size(), 1u);
    canvas.deselectAll();

    over = true;
    QTest::keyClick(&canvas, Qt::Key_A, Qt::ControlModifier);
    const std::set<fs::path> all(s.urls().begin(), s.urls().end());
    EXPECT_EQ(s.multiSelection, all);
    EXPECT_EQ(rowsMarked(s), all);
    EXPECT_TRUE(canvas.document().selection().empty());

    // The same key typed into the list itself (after a rubber band took the keyboard).
    s.multiSelection.clear();
    s.updateRowStates();
    QTest::keyClick(s.docView(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(rowsMarked(s), all);
}

TEST_F(HistoryKeysTest, CtrlAOverAnEmptySidebarIsLeftToTheCanvas) {
    QImage image(300, 200, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    AnnotationEditor::present(CapturedImage(image, QSizeF(300, 200), false));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    settle(100);
    ASSERT_TRUE(e->historySidebar().urls().empty());
    EXPECT_FALSE(e->historySidebar().selectAllOverride());
    EXPECT_FALSE(e->historySidebar().historyNav(1, false));
}

TEST_F(HistoryKeysTest, ArrowsStepThroughTheListedDocuments) {
    AnnotationEditor *e = openOfThree();
    HistorySidebar &s = e->historySidebar();
    const auto urls = s.urls();
    ASSERT_EQ(e->documentURL(), urls[0]);

    // Up on the first document: taken, nothing opens.
    EXPECT_TRUE(s.historyNav(-1, false));
    settle(100);
    EXPECT_EQ(e->documentURL(), urls[0]);

    // Down through the canvas's key opens the next one.
    QTest::keyClick(e->canvas(), Qt::Key_Down);
    ASSERT_EVENTUALLY(e->documentURL() == urls[1], 5000);
    EXPECT_TRUE(s.historyNav(1, false));
    ASSERT_EVENTUALLY(e->documentURL() == urls[2], 5000);
    // Past the last one nothing more opens, and the key is still taken.
    EXPECT_TRUE(s.historyNav(1, false));
    settle(100);
    EXPECT_EQ(e->documentURL(), urls[2]);

    // With the pointer over the canvas the arrows are the canvas's.
    over = false;
    EXPECT_FALSE(s.historyNav(-1, false));
    settle(100);
    EXPECT_EQ(e->documentURL(), urls[2]);
}

TEST_F(HistoryKeysTest, WithTheOpenDocumentUnlistedBothArrowsOpenTheFirst) {
    for (const int step : {1, -1}) {
        SCOPED_TRACE(step);
        writeShot("u1.png");
        writeShot("u2.png");
        QImage image(300, 200, QImage::Format_RGBA8888);
        image.fill(Qt::white);
        AnnotationEditor::present(CapturedImage(image, QSizeF(300, 200), false));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        ASSERT_EVENTUALLY(e->historySidebar().urls().size() == 2, 5000);
        ASSERT_FALSE(e->documentURL());
        const fs::path first = e->historySidebar().urls().front();
        EXPECT_TRUE(e->historySidebar().historyNav(step, false));
        ASSERT_EVENTUALLY(e->documentURL() == first, 5000);
        clearEditors();
        emptyFolder(library());
    }
}

TEST_F(HistoryKeysTest, ShiftArrowsGrowAndShrinkTheSelectionFromTheAnchor) {
    AnnotationEditor *e = openOfThree();
    HistorySidebar &s = e->historySidebar();
    const auto urls = s.urls();

    // From the open document (the first row), one row per key, never past the end.
    EXPECT_TRUE(s.historyNav(1, true));
    EXPECT_EQ(s.multiSelection, range(s, 0, 1));
    QTest::keyClick(s.docView(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(s.multiSelection, range(s, 0, 2));
    EXPECT_TRUE(s.historyNav(1, true));
    EXPECT_EQ(s.multiSelection, range(s, 0, 2));
    EXPECT_TRUE(s.historyNav(-1, true));
    EXPECT_EQ(rowsMarked(s), range(s, 0, 1));
    // Extending opens nothing.
    settle(100);
    EXPECT_EQ(e->documentURL(), urls[0]);

    // A rubber band's anchor is where the next extension starts.
    s.library().rubberBand(QRectF(), true);
    EXPECT_TRUE(s.multiSelection.empty());
    s.library().anchor = urls[2];
    EXPECT_TRUE(s.historyNav(-1, true));
    EXPECT_EQ(s.multiSelection, range(s, 1, 2));
}

} // namespace
