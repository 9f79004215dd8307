#include "EditorWindowFixture.h"

#include "canvas/interaction/PointerController.h"
#include "editor/inspector/ObjectPicker.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

namespace pictavo::test {
namespace {

using ObjectPickerEditor = EditorWindowTest;

void settleEvents() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

TEST_F(ObjectPickerEditor, TheObjectToolShowsThePickerPinnedAtTheTopAndArmsTheCanvas) {
    AnnotationEditor::present(shot(writeShot("picker-editor.png")));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    ObjectPicker *picker = ObjectPicker::of(*e.canvas());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->section()->isHidden());
    EXPECT_EQ(picker->debugGridProbe()["stickyHidden"], true);

    e.selectTool(Tool::object);
    settleEvents();
    EXPECT_FALSE(picker->section()->isHidden());
    nlohmann::json probe = picker->debugGridProbe();
    EXPECT_EQ(probe["stickyHidden"], false);
    EXPECT_EQ(probe["docH"], 144); // the ten cursors in three rows
    // The grid starts below the pinned header.
    EXPECT_GE(probe["gridDocY"].get<int>(), probe["stickyH"].get<int>() - 14);

    picker->debugSetObjectPicker(1, "heart");
    settleEvents();
    ASSERT_FALSE(picker->filtered().isEmpty());
    EXPECT_TRUE(picker->filtered().contains("heart"));
    const auto at = picker->filtered().indexOf("heart");
    picker->objectSwatchPicked(at);
    EXPECT_EQ(e.canvas()->insertion().lastObjectSource, ObjectSource::lucide);
    EXPECT_EQ(e.canvas()->insertion().lastObjectID, "heart");
    EXPECT_EQ(e.canvas()->pointer().tool, Tool::object);

    const QString dir = qEnvironmentVariableIsSet("PICTAVO_GALLERY_DIR")
                            ? qEnvironmentVariable("PICTAVO_GALLERY_DIR")
                            : QDir::tempPath();
    picker->debugSetObjectPicker(1, "arrow");
    settleEvents();
    EXPECT_TRUE(e.window()->grab().save(dir + "/object-picker-editor.png"));

    // Leaving the object tool puts the header back into the inspector.
    e.selectTool(Tool::rect);
    settleEvents();
    EXPECT_TRUE(picker->section()->isHidden());
    EXPECT_EQ(picker->debugGridProbe()["stickyHidden"], true);
}

} // namespace
} // namespace pictavo::test
