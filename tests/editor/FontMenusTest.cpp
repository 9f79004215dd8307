/*
 * Drives the font menus' live preview from opening to closing and checks what it leaves in the
 * document. Most tests call FontMenuPreview directly in the order willOpen, highlight, picked,
 * didClose; the last one opens the real menus under xcb and uses pointer and keyboard. A preview
 * writes to the selected text annotations, or to the next annotation's style when nothing is
 * selected. The undo stack is the shared evidence: a close without a choice must leave no step, a
 * choice exactly one.
 */
#include "editor/inspector/FontMenus.h"
#include "EditorTestSupport.h"
#include "LookGrab.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/SelectionStyle.h"
#include "document/presets/NextAnnotationStyle.h"
#include "foundation/Localization.h"
#include "kit/pills/PulldownPill.h"

#include "EventuallyTrue.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Start and end are the same point. The family "__mono__" and the weight 0.4 are the old values
// that the tests expect back after a preview ends, so changing them here means changing those
// checks.
Annotation sampleText(const QString &text, QPointF at = {20, 20}) {
    Annotation a(Tool::text, at, at, Color::rgba(0, 0, 1));
    a.text = text;
    a.fontFamily = QStringLiteral("__mono__");
    a.fontWeight = 0.4;
    return a;
}

// The preview holds a reference to the canvas, so the canvas has to be declared first. Tags are
// indexes into the items: 0 to 2 are the system fonts, 3 is the separator, and Alpha, Beta and
// Gamma are 4, 5 and 6.
struct PreviewBench {
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture());
    FontMenuPreview preview{*canvas};
    PreviewBench() { preview.items = FontMenuPreview::familyItems({"Alpha", "Beta", "Gamma"}); }
    CanvasDocument &doc() { return canvas->document(); }
    const Annotation &at(std::size_t i) { return doc().annotations()[i]; }
    NextAnnotationStyle &style() { return canvas->styles().style(); }
};

TEST(FontMenuPreview, TheFamilyItemsStartWithTheSystemFontsAndASeparator) {
    const auto items = FontMenuPreview::familyItems({"Alpha", "Beta"});
    // Three system fonts, one separator and two families make 6; an empty family list still gives
    // 4.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].key, std::nullopt);
    EXPECT_EQ(items[1].key, QStringLiteral("__rounded__"));
    EXPECT_EQ(items[2].key, QStringLiteral("__mono__"));
    EXPECT_TRUE(items[3].separator);
    // The separator has a key of its own, so code that maps a tag to a family must test for it or
    // this text would end up as a font name.
    EXPECT_EQ(items[3].key, QStringLiteral("__SEP__"));
    EXPECT_TRUE(items[3].label.isEmpty());
    EXPECT_EQ(items[4].key, QStringLiteral("Alpha"));
    EXPECT_EQ(FontMenuPreview::familyItems({}).size(), 4u);
}

TEST(FontMenuPreview, TheSampleIsTheFirstSelectedTextCutToTenCharacters) {
    // Runs of white space become one space and the ends are trimmed before the cut. Cutting first
    // would take "Hello  wor" from the first row and lose a letter once the double space shrinks.
    const std::vector<std::pair<QString, QString>> rows{
        {"Hello  world\nagain", "Hello worl"},
        {"  a\t\tb  ", "a b"},
        {"短い", "短い"},
    };
    for (const auto &[text, sample] : rows)
        EXPECT_EQ(FontMenuPreview::cleanSample(text), sample) << text.toStdString();

    PreviewBench b;
    // The rectangle and the empty text come first in the selection, so the sample has to pass over
    // both to reach the third annotation.
    b.doc().setAnnotations({Annotation(Tool::rect, {0, 0}, {9, 9}, Color::rgba(1, 0, 0)),
                            sampleText(""), sampleText("Hello  world\nagain")});
    b.doc().setSelection({0, 1, 2});
    EXPECT_EQ(FontMenuPreview::previewText(*b.canvas), QStringLiteral("Hello worl"));
    b.doc().setSelection({0});
    EXPECT_EQ(FontMenuPreview::previewText(*b.canvas), std::nullopt);
}

TEST(FontMenuPreview, HoveringThenClosingWithoutAChoiceRestoresAndLeavesNoStep) {
    PreviewBench b;
    b.doc().setAnnotations({sampleText("abc")});
    b.doc().setSelection({0});
    b.preview.willOpen();
    for (int tag : {4, 5, 6}) // three families
        b.preview.highlight(FontMenuPreview::Menu::family, tag);
    EXPECT_EQ(b.at(0).fontFamily, QStringLiteral("Gamma"));
    EXPECT_EQ(b.doc().undoStack.size(), 1u) << "previews share the step of the opening";
    b.preview.highlight(FontMenuPreview::Menu::family, std::nullopt); // off the items
    EXPECT_EQ(b.at(0).fontFamily, QStringLiteral("__mono__"));
    b.preview.didClose(FontMenuPreview::Menu::family);
    EXPECT_EQ(b.at(0).fontFamily, QStringLiteral("__mono__"));
    EXPECT_FALSE(b.doc().coalescingEdit);
    // The step made at the opening is taken away by the close, so the user finds no undo entry
    // that changes nothing.
    EXPECT_TRUE(b.doc().undoStack.empty());
}

TEST(FontMenuPreview, WithNothingSelectedTheDefaultComesBack) {
    PreviewBench b;
    b.style().styleFontFamily = QStringLiteral("Beta");
    b.preview.willOpen();
    b.preview.highlight(FontMenuPreview::Menu::family, 4);
    EXPECT_EQ(b.style().styleFontFamily, QStringLiteral("Alpha"));
    b.preview.highlight(FontMenuPreview::Menu::family, 3); // the separator
    EXPECT_EQ(b.style().styleFontFamily, QStringLiteral("Beta"));
    b.preview.highlight(FontMenuPreview::Menu::family, 6);
    b.preview.didClose(FontMenuPreview::Menu::family);
    EXPECT_EQ(b.style().styleFontFamily, QStringLiteral("Beta"));
    EXPECT_TRUE(b.doc().undoStack.empty());
}

TEST(FontMenuPreview, AChoiceIsOneUndoStepThatTheCloseKeeps) {
    PreviewBench b;
    b.doc().setAnnotations({sampleText("abc"), sampleText("def", {20, 80})});
    b.doc().setSelection({0, 1});
    b.preview.willOpen();
    b.preview.highlight(FontMenuPreview::Menu::weight, 0);
    // The weight menu has six items, so tag 9 matches none and acts like leaving the items: the
    // preview of tag 0 is withdrawn.
    b.preview.highlight(FontMenuPreview::Menu::weight, 9); // past the items: back to the old one
    EXPECT_EQ(b.at(0).fontWeight, 0.4);
    EXPECT_EQ(b.preview.picked(FontMenuPreview::Menu::weight, 5), LE("極太"));
    // The close comes after the pick and must not restore the old weight as it does when nothing
    // was picked.
    b.preview.didClose(FontMenuPreview::Menu::weight);
    EXPECT_EQ(b.at(0).fontWeight, 0.56);
    EXPECT_EQ(b.at(1).fontWeight, 0.56);
    // Both annotations change within one step, so the single undo below brings both back to 0.4.
    ASSERT_EQ(b.doc().undoStack.size(), 1u);
    b.canvas->undo();
    EXPECT_EQ(b.at(0).fontWeight, 0.4);
    EXPECT_EQ(b.at(1).fontWeight, 0.4);
}

TEST(FontMenuPreview, TheSeparatorOrAForeignTagPicksTheSystemFont) {
    PreviewBench b;
    b.doc().setAnnotations({sampleText("abc")});
    b.doc().setSelection({0});
    // The separator, a tag past the end and a negative tag all give no family, which is the system
    // font. The text "X" handed in with the pick is not used as a name.
    for (int tag : {3, 99, -1}) {
        b.preview.willOpen();
        b.preview.picked(FontMenuPreview::Menu::family, tag, QStringLiteral("X"));
        b.preview.didClose(FontMenuPreview::Menu::family);
        EXPECT_EQ(b.at(0).fontFamily, std::nullopt) << tag;
    }
}

// The menus on the real X server: hovered with the pointer, closed with Escape or a click.
TEST(FontMenusX, HoverPreviewsEscapeRestoresAndAClickChooses) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    auto canvas = test::openCanvas(test::plainCapture(300, 200));
    canvas->document().setAnnotations({sampleText("Hello  world\nagain")});
    canvas->document().setSelection({0});
    FontMenus menus(*canvas, {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Noto Sans"});
    QWidget window;
    window.setStyleSheet("background: #202124;");
    auto *pill = new PulldownPill(QStringLiteral("システム"), &window);
    pill->move(20, 20);
    pill->resize(160, 28);
    menus.fontFamilyPill = pill;
    window.resize(420, 320);
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The action pointers are fetched before the menu is shown and used afterwards, so showing the
    // menu must update the actions in place and not make new ones.
    QMenu *menu = menus.fontMenu();
    const auto actions = menu->actions();
    // Three system fonts, the separator and four families. Index 3 is left out of the tag check
    // below because it is the separator.
    ASSERT_EQ(actions.size(), 8);
    EXPECT_TRUE(actions[3]->isSeparator());
    for (int i : {0, 1, 2, 4, 5})
        EXPECT_EQ(actions[i]->data().toInt(), i);
    EXPECT_EQ(menus.weightMenu()->actions().size(), 6);

    menus.showFontMenu(pill);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_TRUE(actions[4]->text().endsWith(QStringLiteral("   Hello worl")));
    EXPECT_GE(menu->width(), pill->width());
    // The tags run over DejaVu Sans, DejaVu Serif and DejaVu Sans Mono. The short wait after each
    // move lets the hover event arrive before the pointer goes on.
    for (int i : {4, 5, 6}) {
        QTest::mouseMove(menu, menu->actionGeometry(actions[i]).center());
        QTest::qWait(60);
    }
    EXPECT_EQ(canvas->document().annotations()[0].fontFamily, QStringLiteral("DejaVu Sans Mono"));
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("FontMenus"));
    EXPECT_TRUE(menu->grab().save(dir + "/font-menu.png"));
    QTest::keyClick(menu, Qt::Key_Escape);
    // The preview may end after the key event has returned, so its state is polled for up to three
    // seconds.
    ASSERT_EVENTUALLY(!menus.preview().isOpen(), 3000);
    EXPECT_EQ(canvas->document().annotations()[0].fontFamily, QStringLiteral("__mono__"));
    EXPECT_TRUE(canvas->document().undoStack.empty());

    // "極太" in the weight menu.
    menus.fontWeightPill = pill;
    QMenu *weights = menus.weightMenu();
    menus.showWeightMenu(pill);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(weights));
    EXPECT_TRUE(weights->grab().save(dir + "/weight-menu.png"));
    QTest::mouseClick(weights, Qt::LeftButton, {},
                      weights->actionGeometry(weights->actions()[5]).center());
    ASSERT_EVENTUALLY(!menus.preview().isOpen(), 3000);
    EXPECT_EQ(canvas->document().annotations()[0].fontWeight, 0.56);
    EXPECT_EQ(pill->accessibleName(), LE("極太"));
    // The Escape above left the stack empty, so this one step belongs to the weight choice.
    EXPECT_EQ(canvas->document().undoStack.size(), 1u);
}

} // namespace
} // namespace pictavo
