#include "editor/window/SmartObjectOpening.h"
#include "EditorWindowFixture.h"

namespace pictavo::test {
namespace {

using SmartObjectOpening = EditorWindowTest;

// A video object's shown frame came from its old movie: the reset forgets that object's frame
// alone, and the next paint asks for a new one.
TEST_F(SmartObjectOpening, ResettingALiveObjectForgetsOnlyThatObjectsFrame) {
    auto *editor = new AnnotationEditor(shot(writeShot("smart-object-reset.png", 300, 200)));
    auto &frames = editor->canvas()->viewState().videoObjectFrames;
    frames[0] = QImage(4, 4, QImage::Format_ARGB32);
    frames[2] = QImage(4, 4, QImage::Format_ARGB32);
    debugResetLiveObj(*editor, 2);
    EXPECT_EQ(frames.count(2), 0u);
    EXPECT_EQ(frames.count(0), 1u);
    debugResetLiveObj(*editor, 7); // nothing held for it
    EXPECT_EQ(frames.size(), 1u);
    editor->closeForReal();
}

} // namespace
} // namespace pictavo::test
