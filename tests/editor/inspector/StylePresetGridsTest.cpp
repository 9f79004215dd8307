/*
 * Drives the style preset grids, and the control that applies, saves and pops presets, as real
 * widgets over the real preset stores. Apart from the check of popCount, each test makes a
 * GridBench, which clears the stores and joins three stacks and a canvas to the grids. The test
 * then fills the stores, asks for a rebuild and reads the outcome from the cells, the annotations
 * or the stores. Because the bench clears the stores when it is made, custom and hidden styles
 * have to be set after it.
 */
#include "editor/inspector/StylePresetGrids.h"
#include "../EditorTestSupport.h"
#include "LookGrab.h"
#include "canvas/CanvasView.h"
#include "document/presets/AnnoPresetStore.h"
#include "document/presets/LineStyleStore.h"
#include "document/presets/ShapeStyleStore.h"
#include "editor/inspector/PresetSwatchCells.h"
#include "editor/inspector/StylePresetControl.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/swatches/FramingSwatchButton.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QProcess>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pictavo {
namespace {

// The stack starts without a parent. GridBench adds it to its window's layout, which makes the
// window its owner.
QWidget *newStack() {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    return w;
}

// The views a grid row holds, in order.
std::vector<QWidget *> rowViews(QWidget *row) {
    std::vector<QWidget *> out;
    // A layout item that is a spacer has no widget and is passed over, so sizes count real cells
    // only.
    for (int i = 0; i < row->layout()->count(); ++i)
        if (QWidget *w = row->layout()->itemAt(i)->widget())
            out.push_back(w);
    return out;
}

std::vector<QWidget *> stackItems(QWidget *stack) {
    return rowViews(stack);
}

// Nine styles and the save button, for example, read as {5, 5}.
std::vector<std::size_t> rowSizes(QWidget *stack) {
    std::vector<std::size_t> out;
    for (QWidget *row : stackItems(stack))
        out.push_back(rowViews(row).size());
    return out;
}

// The swatch inside a delete wrapper.
FramingSwatchButton *swatchOf(QWidget *cell) {
    // Searches below the cell only. The save button is itself a swatch with no wrapper, so it has
    // to be cast instead of looked up here.
    return cell->findChild<FramingSwatchButton *>();
}

// One number sets both the red part and the line width: 0.5 gives a red of 0.5 and a width of 7.
// Styles made from different values can therefore be told apart by colour alone.
Annotation styledRect(double r) {
    Annotation a(Tool::rect, {10, 10}, {90, 70}, Color::rgba(r, 0.2, 0.3));
    a.lineWidth = 2 + 10 * r;
    return a;
}

// Fresh stores: no saved styles and, unless asked, no hidden built-ins.
struct GridBench {
    // Members are destroyed in reverse order, so the grids go first, then the window with the
    // stacks, and the canvas last. The grids hold pointers to the stacks and a hook to the canvas,
    // so keep this order.
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture());
    QWidget window;
    QWidget *shape = newStack(), *line = newStack(), *anno = newStack();
    int synced = 0;
    std::unique_ptr<StylePresetGrids> grids;

    GridBench() {
        // These preferences are shared by the whole process, so what one test saves or hides would
        // otherwise show up in the next.
        Defaults &d = Defaults::standard();
        d.remove(ShapeStyleStore::customKey());
        d.remove(ShapeStyleStore::hiddenKey());
        d.remove(LineStyleStore::customKey());
        d.remove(LineStyleStore::hiddenKey());
        for (Tool t : {Tool::text, Tool::counter}) {
            d.remove(AnnoPresetStore::customKey(t));
            d.remove(AnnoPresetStore::hiddenKey(t));
        }
        auto *l = new QHBoxLayout(&window);
        l->setContentsMargins(12, 12, 12, 12);
        l->setSpacing(16);
        // Five cells of 48 take 240 of the 268, which leaves 28 for the gaps. The top alignment
        // keeps a short stack from being centred beside a taller one.
        for (QWidget *w : {shape, line, anno}) {
            w->setFixedWidth(268);
            l->addWidget(w, 0, Qt::AlignTop);
        }
        StylePresetGrids::Hooks h;
        h.canvas = [this] { return canvas.get(); };
        h.syncObjectControls = [this] { ++synced; };
        // Answers the question at once, so a click on a badge has deleted its style by the time
        // click() returns.
        h.confirmDelete = [](std::function<void()> done) { done(); };
        grids = std::make_unique<StylePresetGrids>(shape, line, anno, std::move(h));
    }
    // Exactly `n` visible shape styles: every built-in hidden, `n` saved ones.
    void visibleShapeStyles(int n) {
        for (std::size_t i = 0; i < ShapeStyleStore::builtins().size(); ++i)
            ShapeStyleStore::hideBuiltin(std::int64_t(i));
        std::vector<ShapeStyle> list;
        // The reds run 0, 0.1, 0.2 and so on, so each saved style has a colour of its own while n
        // is at most 11.
        for (int i = 0; i < n; ++i)
            list.push_back(ShapeStyle::from(styledRect(i / 10.0)));
        ShapeStyleStore::saveCustom(list);
    }
    void visibleLineStyles(int n) {
        for (std::size_t i = 0; i < LineStyleStore::builtins().size(); ++i)
            LineStyleStore::hideBuiltin(std::int64_t(i));
        std::vector<LineStyle> list;
        for (int i = 0; i < n; ++i) {
            // An arrow stands in for the line family; both colour and width change with i.
            Annotation a(Tool::arrow, {0, 0}, {80, 20}, Color::rgba(0.1 * i, 0.5, 0.9));
            a.lineWidth = 1 + i;
            list.push_back(LineStyle::from(a));
        }
        LineStyleStore::saveCustom(list);
    }
    // The selection holds positions in `list`, so {0} is its first annotation. That is why the
    // list goes in first.
    void select(const std::vector<Annotation> &list, std::set<std::int64_t> selection) {
        canvas->document().setAnnotations(list);
        canvas->document().setSelection(std::move(selection));
    }
    // Makes a new control on each call, so nothing carries over between calls except through the
    // canvas, the grids and the stores. It keeps using the bench and must not outlive it.
    StylePresetControl control() {
        return StylePresetControl(*canvas, grids.get(), [this] { ++synced; });
    }
};

TEST(StylePresetGrids, GridsHoldTheVisibleStylesInRowsOfFiveEndingInTheSaveButton) {
    GridBench b;
    b.visibleShapeStyles(3);
    b.visibleLineStyles(9);
    b.grids->rebuildShapePresets();
    b.grids->rebuildLinePresets();

    ASSERT_EQ(rowSizes(b.shape), (std::vector<std::size_t>{4}));
    // The assertion above stops the test unless there is one row of four views, which makes the
    // indexes 0 to 3 below valid.
    const auto shapes = rowViews(stackItems(b.shape)[0]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(dynamic_cast<HoverDeleteView *>(shapes[std::size_t(i)]));
        ASSERT_TRUE(swatchOf(shapes[std::size_t(i)]));
        // The tag is the position among the visible styles, counted from 0.
        EXPECT_EQ(swatchOf(shapes[std::size_t(i)])->tag, i);
        EXPECT_EQ(shapes[std::size_t(i)]->size(), QSize(48, 37));
    }
    EXPECT_EQ(shapes[3]->size(), QSize(48, 37)); // the save button
    EXPECT_FALSE(dynamic_cast<HoverDeleteView *>(shapes[3]));

    // Nine styles and the save button make ten cells, which fill two rows exactly.
    EXPECT_EQ(rowSizes(b.line), (std::vector<std::size_t>{5, 5}));

    // A rebuild replaces the views rather than adding to them.
    b.grids->rebuildShapePresets();
    // No events are processed in between, so the old row has to be out of the layout when the
    // rebuild returns, not at some later deletion.
    EXPECT_EQ(rowSizes(b.shape), (std::vector<std::size_t>{4}));
}

// With built-in 0 hidden, visible position 0 is built-in 1 and position 1 is built-in 2. The
// swatch's tag and the control's index must both count this way.
TEST(StylePresetGrids, HiddenBuiltInsAreSkippedByTagsAndByTheControlIndex) {
    GridBench b;
    const auto builtins = ShapeStyleStore::builtins();
    // Built-ins 0, 1 and 2 are all needed below.
    ASSERT_GE(builtins.size(), 3u);
    ShapeStyleStore::hideBuiltin(0);
    b.grids->rebuildShapePresets();
    // The first swatch applies the second built-in.
    b.select({styledRect(0.9)}, {0});
    auto *first = swatchOf(rowViews(stackItems(b.shape)[0])[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tag, 0);
    first->onPress(1);
    EXPECT_EQ(ShapeStyle::from(b.canvas->document().annotations()[0]).color, builtins[1].color);

    // The press has restyled the first rectangle, so a new one is put in its place before the
    // control is tried.
    b.select({styledRect(0.9)}, {0});
    EXPECT_EQ(b.control().debugApplyStylePreset(1), (nlohmann::json{{"ok", true}}));
    EXPECT_EQ(ShapeStyle::from(b.canvas->document().annotations()[0]).color, builtins[2].color);
    // The grids' hook and the control's callback add to the same counter, so this doesn't tell
    // which of them ran.
    EXPECT_GE(b.synced, 1);
}

TEST(StylePresetGrids, TextPresetsAreAListOfNamedRowsOtherToolsAGrid) {
    GridBench b;
    std::vector<Annotation> texts;
    // The bench has just cleared the saved and hidden presets, so what is visible here is the
    // built-ins alone.
    const std::size_t builtins = AnnoPresetStore::visible(Tool::text).size();
    // Tops the list up to four: one built-in would get three saved presets (i = 1, 2, 3), while
    // four or more would get none.
    for (std::size_t i = builtins; i < 4; ++i) {
        Annotation a(Tool::text, {0, 0}, {100, 30}, Color::rgba(1, 1, 1));
        a.trackName = QStringLiteral("見出し %1").arg(i);
        texts.push_back(a);
    }
    AnnoPresetStore::saveCustom(texts, Tool::text);
    ASSERT_EQ(AnnoPresetStore::visible(Tool::text).size(), std::max<std::size_t>(builtins, 4));
    b.grids->showAnnoPresets(Tool::text);
    const auto items = stackItems(b.anno);
    // One item for each preset plus the save row. In this form the stack holds the items directly,
    // not rows of cells.
    ASSERT_EQ(items.size(), AnnoPresetStore::visible(Tool::text).size() + 1);
    for (QWidget *w : items)
        EXPECT_EQ(w->size(), QSize(232, 32));
    auto *row = items[0]->findChild<PresetListButton *>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), QStringLiteral("  ") +
                               AnnoPresetStore::name(AnnoPresetStore::visible(Tool::text)[0]));
    EXPECT_EQ(row->contextMenuPolicy(), Qt::CustomContextMenu);

    // Counters: a grid of 48 x 37 swatches and the save button.
    b.grids->showAnnoPresets(Tool::counter);
    // The same stack now serves another tool. Any text row left behind would push the cell count
    // above the counters plus one.
    const std::size_t counters = AnnoPresetStore::visible(Tool::counter).size();
    std::size_t cells = 0;
    for (std::size_t n : rowSizes(b.anno)) {
        EXPECT_LE(n, 5u);
        cells += n;
    }
    EXPECT_EQ(cells, counters + 1);
}

TEST(StylePresetGrids, TheDeleteBadgeRemovesAndTheSaveButtonAppends) {
    GridBench b;
    b.visibleShapeStyles(2);
    b.grids->rebuildShapePresets();
    auto views = rowViews(stackItems(b.shape)[0]);
    // All built-ins are hidden, so the first cell is the first saved style.
    auto *badge = static_cast<HoverDeleteView *>(views[0])->deleteButton();
    badge->click();
    EXPECT_EQ(ShapeStyleStore::custom().size(), 1u);
    // One style is left, and the save button makes two cells.
    EXPECT_EQ(rowSizes(b.shape), (std::vector<std::size_t>{2}));

    b.select({styledRect(0.5)}, {0});
    // The deletion rebuilt the grid, so the views fetched before it are stale and have to be read
    // again.
    views = rowViews(stackItems(b.shape)[0]);
    static_cast<FramingSwatchButton *>(views.back())->onPress(1);
    EXPECT_EQ(ShapeStyleStore::custom().size(), 2u);
    EXPECT_EQ(rowSizes(b.shape), (std::vector<std::size_t>{3}));
}

TEST(StylePresetControl, ApplyRepliesWhyNothingChanged) {
    GridBench b;
    b.visibleShapeStyles(3);
    // Three styles are visible, so index 0 would be valid; only the missing selection can cause
    // this reply.
    EXPECT_EQ(b.control().debugApplyStylePreset(0),
              (nlohmann::json{{"ok", false}, {"error", "no selection"}}));
    b.select({styledRect(0.9)}, {0});
    const Annotation before = b.canvas->document().annotations()[0];
    // The valid indexes are 0 to 2, so 3 is the first one past the end. 1 << 40 cut down to 32
    // bits would be 0, a valid index, so the range has to be checked at full width.
    for (std::int64_t index : {std::int64_t(-1), std::int64_t(3), std::int64_t(1) << 40})
        EXPECT_EQ(b.control().debugApplyStylePreset(index),
                  (nlohmann::json{{"ok", false}, {"error", "bad index"}}))
            << index;
    EXPECT_EQ(b.canvas->document().annotations()[0].color, before.color);
    // A blur has no presets: every index is bad.
    b.select({Annotation(Tool::blur, {0, 0}, {50, 50}, Color::rgba(0, 0, 0))}, {0});
    // The three shape styles are still visible here, yet they don't make index 0 valid for a blur.
    EXPECT_EQ(b.control().debugApplyStylePreset(0)["error"], "bad index");
}

TEST(StylePresetControl, SaveTakesTheRepresentativesKindOrNothing) {
    GridBench b;
    // Two selected and no override: no representative, nothing saved.
    b.select({styledRect(0.1), styledRect(0.2)}, {0, 1});
    // The reply is ok even though nothing was saved, so callers can't take it as proof of a new
    // style.
    EXPECT_EQ(b.control().debugSaveStylePreset(), (nlohmann::json{{"ok", true}}));
    EXPECT_TRUE(ShapeStyleStore::custom().empty());

    b.select({styledRect(0.3)}, {0});
    b.control().debugSaveStylePreset();
    EXPECT_EQ(ShapeStyleStore::custom().size(), 1u);

    Annotation text(Tool::text, {0, 0}, {100, 30}, Color::rgba(1, 0, 0));
    text.text = QStringLiteral("見出し");
    text.trackName = QStringLiteral("赤い見出し");
    // Starts from another tool, so the check below shows that saving a text preset switched the
    // grid to text.
    b.grids->annoPresetTool = Tool::counter;
    b.select({text}, {0});
    b.control().debugSaveStylePreset();
    ASSERT_EQ(AnnoPresetStore::custom(Tool::text).size(), 1u);
    EXPECT_EQ(AnnoPresetStore::custom(Tool::text)[0].trackName, QStringLiteral("赤い見出し"));
    EXPECT_EQ(b.grids->annoPresetTool, Tool::text);
    EXPECT_FALSE(stackItems(b.anno).empty());

    // A blur is of no family: nothing saved.
    b.select({Annotation(Tool::blur, {0, 0}, {50, 50}, Color::rgba(0, 0, 0))}, {0});
    b.control().debugSaveStylePreset();
    // Still the one style saved from the single rectangle above.
    EXPECT_EQ(ShapeStyleStore::custom().size(), 1u);
}

// Reads the preferences file through the external jq program, so it sees what has reached the disk
// and not what this process holds in memory. If jq is missing, the result is empty and the
// caller's check fails.
QString jqOnStoredStyles(const QString &filter) {
    QProcess jq;
    jq.start("jq", {"-r", filter, QString::fromStdString(Defaults::standard().file().string())});
    jq.waitForFinished(5000);
    return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
}

TEST(StylePresetControl, PopRemovesTheNewestSavedStylesOnlyAndAnyCountAnswersAtOnce) {
    GridBench b;
    const std::size_t shapeBuiltins = ShapeStyleStore::builtins().size();
    ShapeStyleStore::hideBuiltin(1);
    ShapeStyleStore::saveCustom(
        {ShapeStyle::from(styledRect(0.1)), ShapeStyle::from(styledRect(0.2))});
    LineStyleStore::saveCustom(
        {LineStyle::from(Annotation(Tool::line, {0, 0}, {9, 9}, Color::rgba(0, 0, 1)))});
    // Five are asked for and two exist, so two go. The built-ins don't make up the difference.
    EXPECT_EQ(b.control().debugPopCustomStyles(5, 0), (nlohmann::json{{"ok", true}}));
    EXPECT_TRUE(ShapeStyleStore::custom().empty());
    EXPECT_EQ(ShapeStyleStore::visible().size(), shapeBuiltins - 1); // the hidden one stays hidden
    EXPECT_EQ(LineStyleStore::custom().size(), 1u);
    // Another program sees the shortened list in the preferences file.
    const QString stored = jqOnStoredStyles(QStringLiteral(".\"%1\"").arg(
        QString::fromStdString(std::string(ShapeStyleStore::customKey()))));
    // Empty would mean that jq gave no output, and null that the file has no such key.
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, QStringLiteral("null"));
    EXPECT_EQ(rowSizes(b.shape).empty(), false); // both grids rebuilt

    ShapeStyleStore::saveCustom({ShapeStyle::from(styledRect(0.1)),
                                 ShapeStyle::from(styledRect(0.2)),
                                 ShapeStyle::from(styledRect(0.3))});
    // Saving replaces the whole list, so the style already there is passed in again to make three.
    LineStyleStore::saveCustom(
        {LineStyleStore::custom()[0],
         LineStyle::from(Annotation(Tool::line, {0, 0}, {9, 9}, Color::rgba(0, 1, 0))),
         LineStyle::from(Annotation(Tool::line, {0, 0}, {9, 9}, Color::rgba(1, 0, 0)))});
    // Any count is held to the list and the rest written back in one piece: one write for the
    // row 1e15 empties, none for a count that removes nothing. (A count walked through one by
    // one would write once per style, or never answer.)
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double count;
        std::uint64_t writes;
    } pops[] = {{1e15, 1}, {-3.0, 0}, {inf, 0}, {-inf, 0}, {std::nan(""), 0}};
    for (const auto &pop : pops) {
        // The counter keeps running across saves on this thread, so only the difference counts.
        const std::uint64_t before = styleListSavesOnThisThread();
        EXPECT_EQ(b.control().debugPopCustomStyles(0, pop.count), (nlohmann::json{{"ok", true}}));
        EXPECT_EQ(styleListSavesOnThisThread() - before, pop.writes) << pop.count;
    }
    EXPECT_TRUE(LineStyleStore::custom().empty()); // 1e15 took the three line styles
    EXPECT_EQ(ShapeStyleStore::custom().size(), 3u);
    b.control().debugPopCustomStyles(1.9, 0); // truncated: one goes
    ASSERT_EQ(ShapeStyleStore::custom().size(), 2u);
    // Position 1 still holds the 0.2 style, so the one removed was the last in the list, 0.3.
    EXPECT_EQ(ShapeStyleStore::custom()[1].color, ShapeStyle::from(styledRect(0.2)).color);
}

// Tries the limit alone, with no stores behind it. A finite count is truncated and then held
// between 0 and what is available: 2.9 of 5 gives 2, and 1e15 of 4 gives 4. Infinity and NaN give
// 0, not the whole list; converting them straight to an integer would be undefined behaviour in
// C++.
TEST(StylePresetControl, PopCountHoldsEveryRequestToTheList) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::tuple<double, std::int64_t, std::int64_t> cases[] = {
        {5, 2, 2},   {2, 5, 2},    {2.9, 5, 2},          {0, 5, 0}, {-3, 5, 0}, {1e15, 4, 4},
        {inf, 4, 0}, {-inf, 4, 0}, {std::nan(""), 4, 0}, {3, 0, 0},
    };
    for (const auto &[requested, available, expected] : cases)
        EXPECT_EQ(StylePresetControl::popCount(requested, available), expected)
            << requested << " of " << available;
}

// Draws all three stacks into one picture for a person to look at; the test itself only checks
// that the picture could be saved. Seven shapes and the save button give rows of five and three,
// and four lines and the save button fill one row.
TEST(StylePresetGrids, Gallery) {
    GridBench b;
    b.visibleShapeStyles(7);
    b.visibleLineStyles(4);
    b.grids->rebuildShapePresets();
    b.grids->rebuildLinePresets();
    b.grids->showAnnoPresets(Tool::text);
    b.window.setStyleSheet(QStringLiteral("background: #2a2a2e;"));
    // Has to follow the rebuilds, because the window takes its size from the cells it now holds.
    b.window.adjustSize();
    b.window.show();
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("StylePresetGrids"));
    EXPECT_TRUE(b.window.grab().save(dir + "/style-preset-grids.png"));
}

} // namespace
} // namespace pictavo
