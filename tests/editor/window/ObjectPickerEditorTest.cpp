#include "EditorWindowFixture.h"
#include "LookGrab.h"

#include "canvas/interaction/PointerController.h"
#include "editor/inspector/ObjectPicker.h"
#include "kit/inspector/IV2Seg.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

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
    // The grid starts right below the pinned header, in view: neither the framing section nor
    // the annotation rows stand above it.
    EXPECT_GE(probe["gridDocY"].get<int>(), probe["stickyH"].get<int>() - 14);
    EXPECT_LE(probe["gridDocY"].get<int>(), probe["stickyH"].get<int>() + 14);
    for (const char *section : {"globalSection", "objectSection"}) {
        const QWidget *w = e.window()->findChild<QWidget *>(QString::fromLatin1(section));
        EXPECT_TRUE(!w || !w->isVisible()) << section;
    }

    picker->debugSetObjectPicker(1, "heart");
    settleEvents();
    ASSERT_FALSE(picker->filtered().isEmpty());
    EXPECT_TRUE(picker->filtered().contains("heart"));
    const auto at = picker->filtered().indexOf("heart");
    picker->objectSwatchPicked(at);
    EXPECT_EQ(e.canvas()->insertion().lastObjectSource, ObjectSource::lucide);
    EXPECT_EQ(e.canvas()->insertion().lastObjectID, "heart");
    EXPECT_EQ(e.canvas()->pointer().tool, Tool::object);

    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("ObjectPickerEditor"));
    picker->debugSetObjectPicker(1, "arrow");
    settleEvents();
    const QImage window = e.window()->grab().toImage();
    EXPECT_TRUE(window.save(dir + "/object-picker-editor.png"));
    // The search field is a field of the dark inspector, not a white entry.
    const QWidget *search = picker->searchField();
    ASSERT_TRUE(search->isVisible());
    const QPoint inField =
        search->mapTo(e.window(), QPoint(search->width() * 3 / 4, search->height() / 2)) *
        window.devicePixelRatio();
    EXPECT_LT(window.pixelColor(inField).lightness(), 96);

    // Emoji: the grid is laid out at once and their pictures, drawn in the background, arrive
    // in its swatches.
    picker->debugSetObjectPicker(2, "cat");
    // Until the set is read, the grid laid out after it and every picture it asked for is in.
    for (int i = 0; i < 20; ++i) {
        // Checked below, after the posted results are in.
        static_cast<void>(QTest::qWaitFor(
            [picker] { return !picker->loading() && !picker->pendingImageCount(); }, 5000));
        settleEvents();
        if (!picker->loading() && picker->pendingImageCount() == 0)
            break;
    }
    if (!picker->filtered().isEmpty()) { // the emoji set is installed
        EXPECT_EQ(picker->pendingImageCount(), 0u);
        std::size_t pictured = 0, shown = 0;
        for (QWidget *w : picker->gridDoc()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (auto *b = dynamic_cast<ObjectSwatchButton *>(w)) {
                ++shown;
                pictured += !b->image().isNull();
            }
        EXPECT_GT(shown, 0u);
        EXPECT_EQ(pictured, shown);
        EXPECT_TRUE(e.window()->grab().toImage().save(dir + "/object-picker-emoji.png"));
    }

    // Leaving the object tool puts the header back into the inspector.
    e.selectTool(Tool::rect);
    settleEvents();
    EXPECT_TRUE(picker->section()->isHidden());
    EXPECT_EQ(picker->debugGridProbe()["stickyHidden"], true);
}

// The fourth tab holds the line symbols: named in the interface language like the other three,
// never after a system symbol set.
TEST_F(ObjectPickerEditor, TheSymbolTabIsNamedInTheInterfaceLanguage) {
    const struct {
        AppLanguage language;
        const char *symbols;
    } cases[] = {
        {AppLanguage::en, "Symbols"},
        {AppLanguage::de, "Symbole"},
        {AppLanguage::ja, "シンボル"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbols);
        L10n::shared().setLanguage(c.language);
        auto *e = new AnnotationEditor(shot(writeShot("picker-tabs.png")));
        ObjectPicker *picker = ObjectPicker::of(*e->canvas());
        ASSERT_TRUE(picker);
        e->selectTool(Tool::object);
        settleEvents();
        IV2Seg *tabs = nullptr;
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("objectCatSeg") && w->window() == e->window())
                tabs = dynamic_cast<IV2Seg *>(w);
        ASSERT_TRUE(tabs);
        EXPECT_EQ(tabs->label(3), QString::fromUtf8(c.symbols));
        e->closeForReal();
        settle();
    }
    L10n::shared().setLanguage(AppLanguage::en);
}

} // namespace
} // namespace pictavo::test
