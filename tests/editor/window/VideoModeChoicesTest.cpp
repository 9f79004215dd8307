// What the editor's own choices do in video mode: the crop tool is not taken up, and the
// question asked before a document is left speaks of the video.
#include "EditorWindowFixture.h"

#include "editor/video/VideoMode.h"
#include "editor/window/EditorToolPills.h"
#include "kit/pills/HoverPill.h"

#include <QElapsedTimer>
#include <QMessageBox>

namespace pictavo::test {
namespace {

class VideoModeChoices : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
    }
    // A blank video shown and ready, or false.
    bool blankVideo() {
        editor->videoMode().presentBlankVideo(QSizeF(200, 100), 2, Color::rgba(0, 0, 0, 1));
        std::optional<bool> answer;
        editor->awaitVideoReady(20, [&](bool r) { answer = r; });
        QElapsedTimer clock;
        clock.start();
        while (!answer && clock.elapsed() < 22000)
            QTest::qWait(10);
        return answer.value_or(false) && editor->isVideoMode();
    }
    AnnotationEditor *editor = nullptr;
};

// In video mode the crop tool changes neither the editor's tool nor its pills nor the
// terminal pane; other tools are taken up as everywhere.
TEST_F(VideoModeChoices, CropIsNotTakenUpInVideoMode) {
    ASSERT_TRUE(blankVideo());
    editor->setActiveTool(Tool::text);
    ASSERT_EQ(editor->state().tools.currentTool, Tool::text);
    editor->state().window.terminalOpen = true; // as if the pane were open
    editor->setActiveTool(Tool::crop);
    EXPECT_EQ(editor->state().tools.currentTool, Tool::text);
    EXPECT_TRUE(editor->toolPills().pills().at(Tool::text)->isActive());
    EXPECT_FALSE(editor->toolPills().pills().at(Tool::crop)->isActive());
    EXPECT_TRUE(editor->state().window.terminalOpen) << "the terminal pane stays open";
    editor->state().window.terminalOpen = false;
    editor->setActiveTool(Tool::arrow);
    EXPECT_EQ(editor->state().tools.currentTool, Tool::arrow);
}

// Leaving a video with unsaved edits asks about the video, not about a screenshot, in the
// question with the keep-editing choice as in the plain one.
TEST_F(VideoModeChoices, TheLeaveQuestionSpeaksOfTheVideo) {
    ASSERT_TRUE(blankVideo());
    addRectangle(*editor);
    ASSERT_TRUE(editor->hasUnsavedEdits());
    std::vector<QString> asked;
    AnnotationEditor::shellHooks().questionShown = [&](QMessageBox &box) {
        asked.push_back(box.text());
        QTest::keyClick(&box, Qt::Key_Escape);
    };
    EXPECT_EQ(editor->resolveLeaving(), LeaveResolution::cancelled);
    AnnotationEditor::shellHooks().questionShown = {};
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], LE(QStringLiteral("動画への変更を保存しますか？")));
    EXPECT_EQ(editor->document().unsavedChangesQuestion(), asked[0]);
}

} // namespace
} // namespace pictavo::test
