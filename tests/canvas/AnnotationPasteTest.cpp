#include "canvas/interaction/AnnotationClipboard.h"
#include "canvas/interaction/ObjectInsertion.h"

#include "InteractionTestSupport.h"
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::bareDocument;
using test::shape;

// A document with two grouped rectangles (group 4) and a lone one (group 9) copied, and the
// canvas on another tool, as a paste finds it.
struct PasteFixture : ::testing::Test {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer{doc, view};
    ObjectInsertion insertion{doc, pointer};
    std::vector<Tool> toolStrip;
    std::vector<QString> toasts;

    void SetUp() override {
        std::vector<Annotation> list{shape(Tool::rect, {10, 10}, {40, 40}),
                                     shape(Tool::rect, {50, 10}, {80, 40}),
                                     shape(Tool::ellipse, {10, 60}, {40, 90})};
        list[0].groupID = 4;
        list[1].groupID = 4;
        list[2].groupID = 9;
        doc.setAnnotations(list);
        doc.setSelection({0, 1});
        AnnotationClipboard::copySelection(doc);
        pointer.tool = Tool::arrow;
        pointer.onToolShortcut = [this](Tool t) { toolStrip.push_back(t); };
        insertion.showToast = [this](const QString &t) { toasts.push_back(t); };
    }
};

TEST_F(PasteFixture, GroupsGetFreshNumbersOnEveryPaste) {
    ASSERT_TRUE(insertion.pasteAnnotations());
    ASSERT_TRUE(insertion.pasteAnnotations());
    const auto &list = doc.annotations();
    ASSERT_EQ(list.size(), 7u);
    // Each paste's pair shares one new group, above every group on the canvas before it.
    EXPECT_EQ(list[3].groupID, list[4].groupID);
    EXPECT_EQ(list[5].groupID, list[6].groupID);
    EXPECT_GT(list[3].groupID, 9);
    EXPECT_GT(list[5].groupID, list[3].groupID);
    // Both copies sit 16 points right and down of the originals, not of each other.
    EXPECT_EQ(list[3].start, QPointF(26, 26));
    EXPECT_EQ(list[5].start, QPointF(26, 26));
    EXPECT_EQ(list[6].end, QPointF(96, 56));
    // Every copy is a new object to the control interface.
    for (std::size_t i = 3; i < list.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(list[i].mcpIdentity.get(), list[j].mcpIdentity.get()) << i << " " << j;
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{5, 6}));
    EXPECT_EQ(pointer.tool, Tool::select);
    EXPECT_EQ(toolStrip, std::vector<Tool>{Tool::select});
    // One undo step per paste; pasting leaves the clipboard as it was.
    EXPECT_EQ(doc.undoStack.size(), 2u);
    EXPECT_EQ(AnnotationClipboard::contents().size(), 2u);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.annotations().size(), 5u);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.annotations().size(), 3u);
}

TEST_F(PasteFixture, PastedCountersAreNumberedAfresh) {
    std::vector<Annotation> list = doc.annotations();
    Annotation counter = shape(Tool::counter, {100, 100}, {130, 130});
    counter.number = 1;
    list.push_back(counter);
    doc.setAnnotations(list);
    doc.renumberCounters();
    doc.setSelection({3});
    AnnotationClipboard::copySelection(doc);
    ASSERT_TRUE(insertion.pasteAnnotations());
    EXPECT_EQ(doc.annotations().back().number, 2);
}

TEST(AnnotationClipboard, VideoPasteMovesInTimeOrPlace) {
    Annotation a = shape(Tool::rect, {10, 10}, {40, 40});
    a.animTIn = 2;
    a.animTOut = 4;
    AnimKeyframe key;
    key.t = 3;
    a.animKeys = {key};
    Annotation b = shape(Tool::rect, {0, 0}, {5, 5});
    b.animTIn = 2.5;
    b.animTOut = -1; // until the end: stays so
    struct Case {
        std::optional<double> playhead;
        double shift;  // in time
        QPointF moved; // in place
    };
    const Case cases[] = {
        {5.0, 3.0, {0, 0}},
        {2.005, 0.0, {16, 16}},
        {1.0, -1.0, {0, 0}},
        {std::nullopt, 0.0, {16, 16}},
    };
    for (const Case &c : cases) {
        const auto out = AnnotationClipboard::pastedCopies({a, b}, {}, c.playhead);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_DOUBLE_EQ(out[0].animTIn, 2 + c.shift);
        EXPECT_DOUBLE_EQ(out[0].animTOut, 4 + c.shift);
        EXPECT_DOUBLE_EQ(out[0].animKeys[0].t, 3 + c.shift);
        EXPECT_DOUBLE_EQ(out[1].animTIn, 2.5 + c.shift);
        EXPECT_DOUBLE_EQ(out[1].animTOut, -1);
        EXPECT_EQ(out[0].start, QPointF(10, 10) + c.moved);
        EXPECT_EQ(out[1].end, QPointF(5, 5) + c.moved);
    }
}

TEST_F(PasteFixture, TheDesktopImageWinsOnlyWhenCopiedSinceTheAnnotations) {
    QImage red(300, 100, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QByteArray png = test::pngBytes(red);
    // Copied here last: the annotations are pasted.
    ASSERT_TRUE(insertion.pasteAnnotations());
    EXPECT_EQ(doc.annotations().back().tool, Tool::rect);

    // An image copied since (here through the desktop clipboard) is pasted instead.
    Clipboard::copyPNG(std::string_view(png.constData(), std::size_t(png.size())));
    ASSERT_TRUE(insertion.pasteAnnotations());
    const Annotation &image = doc.annotations().back();
    ASSERT_EQ(image.tool, Tool::object);
    ASSERT_TRUE(image.imagePNG);
    // 300 x 100 on a 400 x 300 document: the longer side at most 0.6 x 300, centred.
    EXPECT_EQ(QRectF(image.start, image.end), QRectF(110, 120, 180, 60));
    EXPECT_EQ(doc.selection(),
              (std::set<std::int64_t>{std::int64_t(doc.annotations().size() - 1)}));

    // Text copied since, with no image: the annotations after all.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    const std::size_t before = doc.annotations().size();
    ASSERT_TRUE(insertion.pasteAnnotations());
    EXPECT_EQ(doc.annotations().size(), before + 2);
    EXPECT_TRUE(toasts.empty());
}

} // namespace
} // namespace pictavo
