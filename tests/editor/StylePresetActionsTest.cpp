/*
 * Saves, renames, deletes and applies presets through StylePresetActions, with the questions to
 * the user answered by PresetBench's hooks. Presets are kept in Defaults::standard(), which the
 * whole process shares, so the bench clears the keys it uses when it is built. Results are read
 * through the stores and, in several tests, from the preferences file with jq, which checks the
 * stored form too. The last test uses no bench: it types into the real name sheet.
 */
#include "editor/inspector/StylePresetActions.h"
#include "EditorTestSupport.h"
#include "LookGrab.h"
#include "document/presets/AnnoPresetBuiltins.h"
#include "document/presets/AnnoPresetStore.h"
#include "document/presets/LineStyleStore.h"
#include "document/presets/ShapeStyleStore.h"
#include "editor/inspector/PresetSheets.h"
#include "foundation/Localization.h"
#include "platform/Defaults.h"

#include "EventuallyTrue.h"
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// What another program reads from the preferences file: `filter` through jq. A saved preset
// list is a data value there: base64 of its JSON text under "$data".
QString jqOnDefaults(const QString &filter) {
    QProcess jq;
    // With -r strings come out without quotes and a JSON null as the text null, which stands for
    // an unnamed preset in the tests. If jq cannot run the result is empty, which matches none of
    // the expected values.
    jq.start("jq", {"-r", filter, QString::fromStdString(Defaults::standard().file().string())});
    jq.waitForFinished(5000);
    return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
}

QString customKey(Tool t) {
    return QString::fromStdString(AnnoPresetStore::customKey(t));
}

// Plays the user's part: answer is what the name question gets, with nullopt for Cancel, and
// confirm is whether a deletion is agreed to. The remaining fields record which follow-ups the
// actions asked for.
struct PresetBench {
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture());
    StylePresetActions actions{*canvas};
    std::optional<QString> answer;
    bool confirm = true;
    int rebuilt = 0, synced = 0;
    std::optional<Color> shownColor;

    PresetBench() {
        // The shared defaults outlive a bench, so presets from an earlier test would upset the
        // counts and numbers below. A test that saves presets for another tool has to add that
        // tool here.
        for (Tool t : {Tool::text, Tool::rect, Tool::arrow}) {
            Defaults::standard().remove(AnnoPresetStore::customKey(t));
            Defaults::standard().remove(AnnoPresetStore::hiddenKey(t));
        }
        Defaults::standard().remove(LineStyleStore::customKey());
        Defaults::standard().remove(ShapeStyleStore::customKey());
        // The answer is given before askText returns, so a test can check the stores right after
        // the press.
        actions.hooks.askText = [this](const QString &, const QString &, const QString &,
                                       std::function<void(std::optional<QString>)> done) {
            done(answer);
        };
        // Declining is silence: done is not called at all.
        actions.hooks.confirmDelete = [this](std::function<void()> done) {
            if (confirm)
                done();
        };
        // One counter serves the three rebuild hooks, so rebuilt does not tell which row was asked
        // for.
        actions.hooks.rebuildAnnoPresets = actions.hooks.rebuildLinePresets =
            actions.hooks.rebuildShapePresets = [this] { ++rebuilt; };
        actions.hooks.syncObjectControls = [this] { ++synced; };
        actions.hooks.showObjectColor = [this](const Color &c) { shownColor = c; };
    }
    CanvasDocument &doc() { return canvas->document(); }
};

// Blanks and the newline around a name are dropped. A name of blanks only still saves a preset,
// stored with a null name, while a cancelled question saves nothing.
TEST(StylePresetActions, ATextPresetIsSavedUnderItsTrimmedNameOrUnnamed) {
    struct Row {
        std::optional<QString> answer;
        const char *stored; // jq's reading of the new preset's name
        std::size_t added;
    } rows[] = {
        {QStringLiteral("  テロップ \n"), "テロップ", 1},
        {QStringLiteral("   "), "null", 1},
        {std::nullopt, "", 0}, // cancelled
    };
    for (const Row &r : rows) {
        PresetBench b;
        b.actions.annoPresetTool = Tool::text;
        b.answer = r.answer;
        b.actions.saveAnnoPresetPressed();
        ASSERT_EQ(AnnoPresetStore::custom(Tool::text).size(), r.added);
        if (r.added == 0)
            continue;
        // The filter follows the key to its "$data", decodes the base64, parses the JSON and takes
        // the last entry, because a new preset is appended.
        EXPECT_EQ(
            jqOnDefaults(QStringLiteral(".\"%1\".\"$data\" | @base64d | fromjson | .[-1].trackName")
                             .arg(customKey(Tool::text))),
            QString::fromUtf8(r.stored));
        EXPECT_EQ(b.rebuilt, 1);
    }
    // The unnamed one shows under the store's numbered name.
    PresetBench b;
    // A null QString inside the optional is still an answer, unlike nullopt, so the preset is
    // saved. The bench has cleared the list, hence number 1.
    b.actions.annoPresetTool = Tool::text;
    b.answer = QString();
    b.actions.saveAnnoPresetPressed();
    EXPECT_EQ(AnnoPresetStore::name(AnnoPresetStore::visible(Tool::text).back()),
              LE("プリセット %d", 1));
}

TEST(StylePresetActions, OtherToolsSaveAtOnceWithoutAName) {
    PresetBench b;
    b.actions.annoPresetTool = Tool::rect;
    // If the question were asked after all, this text would turn up as the preset's name.
    b.answer = QStringLiteral("never asked");
    b.actions.saveAnnoPresetPressed();
    const auto saved = AnnoPresetStore::custom(Tool::rect);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].trackName.isEmpty());
}

TEST(StylePresetActions, RenamingABuiltinHidesItAndAppendsACopy) {
    PresetBench b;
    b.actions.annoPresetTool = Tool::text;
    const auto builtins = AnnoPresetBuiltins::list(Tool::text);
    // Two are needed so that the row still has a builtin left after the first one is hidden.
    ASSERT_GE(builtins.size(), 2u);
    const std::size_t before = AnnoPresetStore::visible(Tool::text).size();
    b.answer = QStringLiteral(" 見出し ");
    b.actions.renameAnnoPresetPressed(0);
    const auto visible = AnnoPresetStore::visible(Tool::text);
    // One builtin is hidden and one copy appended, so the count stays the same and the renamed
    // preset is the last.
    EXPECT_EQ(visible.size(), before);
    EXPECT_EQ(AnnoPresetStore::name(visible.back()), QStringLiteral("見出し"));
    // The hidden list is stored as a plain JSON array, not under "$data". It holds the builtin's
    // index, so hiding the first gives [0].
    EXPECT_EQ(
        jqOnDefaults(QStringLiteral(".\"%1\" | tostring")
                         .arg(QString::fromStdString(AnnoPresetStore::hiddenKey(Tool::text)))),
        QStringLiteral("[0]"));
    // A blank answer or a tag outside the row changes nothing.
    b.answer = QStringLiteral("  ");
    b.actions.renameAnnoPresetPressed(0);
    b.answer = QStringLiteral("x");
    b.actions.renameAnnoPresetPressed(99);
    // Either call would have appended another copy at the end, so the last name shows that neither
    // did.
    EXPECT_EQ(AnnoPresetStore::name(AnnoPresetStore::visible(Tool::text).back()),
              QStringLiteral("見出し"));
}

TEST(StylePresetActions, DeletingAsksFirst) {
    PresetBench b;
    b.actions.annoPresetTool = Tool::rect;
    b.actions.saveAnnoPresetPressed();
    // The same tag is pressed twice and only the answer differs, so the preset's survival the
    // first time is due to the refusal.
    b.confirm = false;
    b.actions.deleteAnnoPresetPressed(0);
    EXPECT_EQ(AnnoPresetStore::custom(Tool::rect).size(), 1u);
    b.confirm = true;
    b.actions.deleteAnnoPresetPressed(0);
    EXPECT_TRUE(AnnoPresetStore::custom(Tool::rect).empty());
}

TEST(StylePresetActions, ALineStyleSavedWithARectSelectedTakesTheLineDefaults) {
    PresetBench b;
    Annotation rect(Tool::rect, {10, 10}, {90, 60}, Color::rgba(0, 0.5, 0));
    // A style wrongly taken from the rect would carry this width and the green colour. The arrow
    // at index 1 is there but not selected, so it must not be used yet.
    rect.lineWidth = 17;
    b.doc().setAnnotations({rect, test::arrowAt({0, 100}, {100, 100})});
    b.doc().setSelection({0});
    b.actions.saveLineStylePressed();
    // With no line selected, the expected style comes from the canvas's proxy for the line tool,
    // which stands for its current defaults.
    const LineStyle expected = LineStyle::from(b.canvas->styleProxy(Tool::line, {0, 0}));
    ASSERT_FALSE(LineStyleStore::custom().empty());
    EXPECT_EQ(LineStyleStore::custom().back(), expected);
    EXPECT_EQ(
        jqOnDefaults(QStringLiteral(".\"%1\".\"$data\" | @base64d | fromjson | .[-1].lineWidth")
                         .arg(QString::fromUtf8(LineStyleStore::customKey().data()))),
        QString::number(expected.lineWidth));
    // A selected line gives its own style; a shape style from an arrow takes the rect defaults.
    b.doc().setSelection({1});
    // The arrow counts as a line here, so its own style is saved. For the shape style the same
    // selection does not fit, and the rect proxy is used.
    b.actions.saveLineStylePressed();
    EXPECT_EQ(LineStyleStore::custom().back(), LineStyle::from(b.doc().annotations()[1]));
    b.actions.saveShapeStylePressed();
    EXPECT_EQ(ShapeStyleStore::custom().back(),
              ShapeStyle::from(b.canvas->styleProxy(Tool::rect, {0, 0})));
}

TEST(StylePresetActions, ApplyingALineStyleShowsItsColour) {
    PresetBench b;
    LineStyle odd;
    odd.color = {0, 0, 1}; // three components: the system red
    LineStyleStore::saveCustom({odd});
    // Custom styles come after the builtin ones in all(), so the last index is the one just saved.
    const int tag = int(LineStyleStore::all().size()) - 1;
    b.actions.lineStylePresetPressed(tag);
    EXPECT_EQ(b.shownColor, Color::systemRed());
    EXPECT_EQ(b.synced, 1);
    b.actions.lineStylePresetPressed(tag + 1);
    EXPECT_EQ(b.synced, 1) << "a tag past the row does nothing";
}

TEST(StylePresetActions, ApplyingByNameKeepsTheSelection) {
    PresetBench b;
    Annotation named = AnnoPresetBuiltins::base(Tool::rect, {0, 0, 1, 1});
    named.trackName = QStringLiteral("青枠");
    named.lineWidth = 9;
    AnnoPresetStore::saveCustom({named}, Tool::rect);
    b.doc().setAnnotations({Annotation(Tool::rect, {0, 0}, {40, 40}, Color::rgba(1, 0, 0)),
                            Annotation(Tool::rect, {50, 0}, {90, 40}, Color::rgba(1, 0, 0))});
    b.doc().setSelection({0});
    // The second argument is the index of the annotation to change. Index 1 is not selected, so
    // the preset must reach it while the selection stays on 0.
    EXPECT_TRUE(b.actions.debugApplyAnnoPresetNamed(QStringLiteral("青枠"), 1));
    EXPECT_EQ(b.doc().annotations()[1].lineWidth, 9);
    EXPECT_NE(b.doc().annotations()[0].lineWidth, 9);
    EXPECT_EQ(b.doc().selection(), (std::set<std::int64_t>{0}));
    // Refused calls return false: index 5 is past the two annotations, -1 is below the first, and
    // the last name belongs to no preset.
    EXPECT_FALSE(b.actions.debugApplyAnnoPresetNamed(QStringLiteral("青枠"), 5));
    EXPECT_FALSE(b.actions.debugApplyAnnoPresetNamed(QStringLiteral("-1"), -1));
    EXPECT_FALSE(b.actions.debugApplyAnnoPresetNamed(QStringLiteral("無い名前"), 0));
}

// The name sheet on the real X server: typed into, grabbed, and ended with Return or Escape.
TEST(PresetSheetsX, TheNameSheetSavesWithReturnAndCancelsWithEscape) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QWidget window;
    window.resize(480, 320);
    window.move(120, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const bool escape : {false, true}) {
        // Two levels: the outer optional is empty until the callback has run, the inner one is
        // empty for a cancel. With a single level, a cancel could not be told from no answer yet.
        std::optional<std::optional<QString>> got;
        PresetSheets::askText(&window, LE("プリセット名を付けて保存"), LE("例: テロップ用"),
                              QString(), [&](std::optional<QString> text) { got = text; });
        auto *dialog = window.findChild<QInputDialog *>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        auto *field = dialog->findChild<QLineEdit *>();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->placeholderText(), LE("例: テロップ用"));
        QStringList buttons;
        for (auto *button : dialog->findChildren<QPushButton *>())
            buttons << button->text();
        EXPECT_EQ(buttons, (QStringList{LE("保存"), LE("キャンセル")}));
        // The picture is taken in one round only, before any typing, so the placeholder is still
        // visible.
        if (!escape) {
            EXPECT_TRUE(dialog->grab().save(
                test::lookGrabFolderOrScratch(QStringLiteral("StylePresetActions")) +
                "/preset-name-sheet.png"));
        }
        QTest::keyClicks(field, QStringLiteral(" Caption "));
        QTest::keyClick(field, escape ? Qt::Key_Escape : Qt::Key_Return);
        ASSERT_EVENTUALLY(got.has_value(), 3000);
        // The sheet returns the text with its blanks; trimming is left to StylePresetActions, as
        // the first test shows.
        EXPECT_EQ(*got, escape ? std::nullopt : std::optional<QString>(" Caption "));
        // Lets the event loop finish with the closed sheet. Both rounds share one window, and
        // findChild could otherwise return the old dialog in the second.
        QTest::qWait(50);
    }
}

} // namespace
} // namespace pictavo
