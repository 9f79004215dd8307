/*
 * Checks the object picker on two levels. The grid's rules for queries, keys, cell geometry and
 * the window of rows run as plain functions over tables of cases. The widget tests then put a
 * picker into a scrolled inspector, fed by a fake store of fixed names and flat coloured pictures,
 * and drive it by category, query, clicks and scrolling. They read back its labels, swatch buttons
 * and armed key, and the canvas's insertion. The harness runs the event loop a few rounds where
 * layout or scrolling has to take effect first.
 */
#include "editor/inspector/ObjectPicker.h"
#include "../EditorTestSupport.h"
#include "LookGrab.h"
#include "canvas/CanvasView.h"
#include "canvas/icons/Icons.h"
#include "editor/inspector/ObjectPickerGrid.h"
#include "foundation/Localization.h"
#include "kit/inspector/IV2Seg.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace pictavo {
namespace {

namespace G = ObjectPickerGrid;

// --- The grid's decisions --------------------------------------------------------------------

TEST(ObjectPickerGrid, QueriesKeysHeightsAndCells) {
    // Only spaces and tabs are cut from the ends; a newline stays, and so does a space inside the
    // text. Blanks alone become the empty query, which filter answers with the whole list.
    struct QueryCase {
        QString text;
        QString expected;
    };
    for (const QueryCase &c : std::vector<QueryCase>{{" Heart ", "heart"},
                                                     {"\tStar\t", "star"},
                                                     {"\nx\n", "\nx\n"},
                                                     {"   ", ""},
                                                     {"a b", "a b"}})
        EXPECT_EQ(G::normalizedQuery(c.text), c.expected) << c.text.toStdString();

    // A name matches when it contains the query, and case counts: "heart" finds "heart-off" but
    // not "Heart". Lowercasing the query is the job of normalizedQuery, not of filter.
    const QStringList names{"heart", "heart-off", "Heart", "star"};
    EXPECT_EQ(G::filter(names, "heart"), (QStringList{"heart", "heart-off"}));
    EXPECT_EQ(G::filter(names, ""), names);
    EXPECT_TRUE(G::filter(names, "zzz").isEmpty());

    // The key joins category and name, and the kind (the 7) leaves no trace. Category 0 is the
    // reverse: its key holds the kind and drops the name.
    EXPECT_EQ(G::swatchKey(1, 7, "heart"), "1:heart");
    EXPECT_EQ(G::swatchKey(2, 0, "cat face"), "2:cat face");
    EXPECT_EQ(G::swatchKey(0, 3, "十字"), "cursor:3");

    // Four cells share a row, rows are 44 high and 6 apart. Five items need two rows, 44 + 6 + 44
    // = 94; nine and ten both need three, 144. An empty list still gets 26 points, room for the
    // no-match label.
    struct HeightCase {
        std::int64_t count;
        double height;
    };
    for (const HeightCase &c :
         std::vector<HeightCase>{{0, 26}, {1, 44}, {4, 44}, {5, 94}, {9, 144}, {10, 144}})
        EXPECT_EQ(G::gridHeight(c.count), c.height) << c.count;

    // Columns step by 62.5 + 6 = 68.5 and rows by 44 + 6 = 50. Index 7 is row 1, column 3: x = 3 ×
    // 68.5 = 205.5, y = 50. Four columns and three gaps fill the 268-point content width.
    EXPECT_EQ(G::cellFrame(8), QRectF(0, 100, 62.5, 44));
    EXPECT_EQ(G::cellFrame(1).x(), 68.5);
    EXPECT_EQ(G::cellFrame(2).x(), 137);
    EXPECT_EQ(G::cellFrame(7), QRectF(205.5, 50, 62.5, 44));

    EXPECT_EQ(G::cursorNames().size(), 10);
    EXPECT_EQ(G::cursorNames()[3], "十字");
    // A category out of range goes to the nearer end instead of being refused. The largest 64-bit
    // value checks that the comparison comes before any narrowing: cut down to 32 bits it would
    // read as -1 and end at 0.
    for (auto [in, out] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {-5, 0},
             {0, 0},
             {2, 2},
             {3, 3},
             {9, 3},
             {std::numeric_limits<std::int64_t>::max(), 3}})
        EXPECT_EQ(G::clampCategory(in), out) << in;
}

// The visible span is given in the grid's own coordinates. From 1000 to 1600 it touches rows 20 to
// 32, and two spare rows on either side make 18 to 34. The result is then cut to the rows that
// exist, so nine items end at row 2.
TEST(ObjectPickerGrid, RowWindowCoversTheVisibleRowsAndTwoMore) {
    struct Case {
        const char *what;
        double minY, maxY;
        std::int64_t count;
        // Both ends are inclusive; no value means that no row is within reach.
        std::optional<std::pair<int, int>> rows;
    };
    // Every ordered comparison with NaN is false and converting it to an integer is undefined, so
    // it has to give no window rather than pass through the arithmetic.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For the grid just above the view, -700 to -100 is rows -14 to -2; the two spare rows stretch
    // that to 0, so row 0 alone remains. At -4000 the spare rows no longer reach the grid.
    const std::vector<Case> cases{
        {"top of a long list", 0, 600, 1000, std::make_pair(0, 14)},
        {"middle", 1000, 1600, 1000, std::make_pair(18, 34)},
        {"short list", 0, 600, 9, std::make_pair(0, 2)},
        {"grid above the view", -700, -100, 40, std::make_pair(0, 0)},
        {"grid far above", -5000, -4000, 40, std::nullopt},
        {"grid far below", 1e9, 1e9 + 600, 40, std::nullopt},
        {"empty list", 0, 600, 0, std::nullopt},
        {"not a number", nan, 600, 40, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(G::rowWindow(c.minY, c.maxY, c.count), c.rows) << c.what;
}

// --- The picker in an inspector --------------------------------------------------------------

// A store whose symbols load only when asked to, and whose emoji are attempted at once.
struct FakeStore {
    QStringList lucide{"arrow-up", "heart", "heart-off", "star"};
    QStringList emoji{"cat face", "grinning cat", "dog face"};
    QStringList symbols;
    bool symbolsRequested = false;

    // The callbacks keep a pointer to this store and read its lists on each call. A test can
    // therefore swap the names later, and the store has to outlive the picker that holds the
    // source.
    ObjectPickerSource source() {
        ObjectPickerSource s;
        s.lucideNames = [this] { return lucide; };
        s.emojiAttempted = [] { return true; };
        s.prefetchEmoji = [] {};
        s.emojiNames = [this]() -> std::optional<QStringList> { return emoji; };
        s.symbolNames = [this] { return symbols; };
        // Only notes the request. The symbol list stays empty until a test fills it and posts
        // iconsReady, which is what makes the loading state observable.
        s.prefetchSymbols = [this] { symbolsRequested = true; };
        // The picture is twice as wide as high, so fitting by the longer side gives a different
        // size from fitting by height.
        s.image = [](ObjectSource, const QString &, std::int64_t, const QColor &tint, double px) {
            QImage image(int(px * 2), int(px), QImage::Format_ARGB32_Premultiplied);
            image.fill(tint);
            return image;
        };
        return s;
    }
};

// The inspector around the picker: a header row and hairline, an object section and the picker
// section in a scrolled stack 296 wide.
struct PickerHarness {
    // Members are destroyed in reverse order: the scroll area goes first and takes the document,
    // the section and the picker with it, while the canvas and the store that the picker's
    // callbacks use still exist.
    FakeStore store;
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture());
    ObjectPicker *picker = nullptr; // a child of its section
    QScrollArea scroll;
    // Declared before the stack because members are initialised in this order and the layout is
    // installed on this widget. The scroll area takes ownership in setWidget.
    QWidget *doc = new QWidget;
    QVBoxLayout *stack = new QVBoxLayout(doc);
    QWidget *headerRow = new QWidget;
    QWidget *hair = new QWidget;
    QWidget *objectSection = new QWidget;
    QWidget *section = nullptr;

    // With a source passed in, the harness's own store is not consulted, and changing its lists
    // has no effect on the picker.
    explicit PickerHarness(std::optional<ObjectPickerSource> source = std::nullopt) {
        picker =
            new ObjectPicker([this] { return canvas.get(); }, source ? *source : store.source());
        headerRow->setObjectName("inspectorHeaderRow");
        headerRow->setFixedSize(268, 30);
        hair->setObjectName("inspectorHeaderHair");
        hair->setFixedSize(268, 1);
        objectSection->setObjectName("objectSection");
        // 268 is the 296-point width less the stack's two 14-point margins.
        objectSection->setFixedSize(268, 40);
        stack->setContentsMargins(14, 14, 14, 14);
        stack->setSpacing(14);
        section = picker->makeObjectPickerSection();
        for (QWidget *w : {headerRow, hair, objectSection, section})
            stack->addWidget(w, 0, Qt::AlignLeft);
        stack->addStretch(1);
        scroll.setWidget(doc);
        scroll.setWidgetResizable(true);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.resize(296, 600);
        // Attached once the rows are in the stack: while the picker shows, it moves the header
        // row, the hairline and the object section into its pinned bar, and it puts them back when
        // it is hidden.
        picker->attachInspector({&scroll, doc, stack, headerRow, hair, objectSection});
        scroll.show();
        settle();
    }
    // Handling one event can post another, such as a layout request after a resize, so a single
    // round may not be enough.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // The no-match label and the spinner are children of the grid as well, hence the cast. Only
    // swatches in the rendered rows exist, so in a long list this is a small part of the items.
    std::vector<ObjectSwatchButton *> buttons() const {
        std::vector<ObjectSwatchButton *> out;
        for (QWidget *w : picker->gridDoc()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (auto *b = dynamic_cast<ObjectSwatchButton *>(w))
                out.push_back(b);
        return out;
    }
    // The tag is the index in the filtered list, so the same object has another tag once the query
    // changes. The result is null for an item whose row is not rendered.
    ObjectSwatchButton *button(std::int64_t tag) const {
        for (ObjectSwatchButton *b : buttons())
            if (b->property("tag").toLongLong() == tag)
                return b;
        return nullptr;
    }
};

TEST(ObjectPicker, CategoriesFilterAndCountWhatTheyList) {
    PickerHarness h;
    ObjectPicker &p = *h.picker;
    EXPECT_EQ(p.category(), 0);
    EXPECT_TRUE(p.searchField()->isHidden());

    struct Case {
        const char *what;
        std::int64_t category;
        QString query;
        QStringList listed;
    };
    const std::vector<Case> cases{
        {"cursors ignore the search", 0, "heart", G::cursorNames()},
        {"icons, trimmed and lowercased", 1, " Heart ", {"heart", "heart-off"}},
        {"emoji", 2, "cat", {"cat face", "grinning cat"}},
        {"an out-of-range category is the symbols", 9, "", {}},
    };
    // The field keeps the text as it was given, untrimmed, even for the cursors, where it is
    // hidden and the list ignores it.
    for (const Case &c : cases) {
        p.debugSetObjectPicker(c.category, c.query);
        EXPECT_EQ(p.filtered(), c.listed) << c.what;
        EXPECT_EQ(p.searchField()->text(), c.query) << c.what;
        EXPECT_EQ(p.searchField()->isHidden(), p.category() == 0) << c.what;
    }
    p.debugSetObjectPicker(0, "heart");
    EXPECT_EQ(p.countLabel()->text(), LE(QStringLiteral("%d 件"), qlonglong(10)));
    EXPECT_EQ(p.categoryControl()->selectedSegment(), 0);

    // Every keystroke filters.
    p.debugSetObjectPicker(1, "");
    QTest::keyClicks(p.searchField(), "sta");
    EXPECT_EQ(p.filtered(), QStringList{"star"});
    // Changing the category clears the search.
    p.objectCategoryChanged(2);
    // None of the emoji contains "sta", so the full list below can only appear if the old query is
    // really gone.
    EXPECT_TRUE(p.searchField()->text().isEmpty());
    EXPECT_EQ(p.filtered(), h.store.emoji);
}

TEST(ObjectPicker, NoMatchLoadingAndShortListsLayTheGridOut) {
    PickerHarness h;
    ObjectPicker &p = *h.picker;

    p.debugSetObjectPicker(1, "nothing like it");
    auto *none = p.gridDoc()->findChild<QLabel *>("objectGridEmpty");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), LE(QStringLiteral("該当なし")));
    // Offset 8 plus height 18 gives the 26 points of an empty grid.
    EXPECT_EQ(none->geometry(), QRect(0, 8, 244, 18));
    EXPECT_EQ(p.gridDoc()->height(), 26);

    // Nine names make two full rows and one cell in a third, so exactly one button sits at y =
    // 100.
    h.store.lucide = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};
    p.debugSetObjectPicker(1, "");
    h.settle();
    EXPECT_EQ(p.gridDoc()->height(), 144);
    std::vector<ObjectSwatchButton *> lastRow;
    for (ObjectSwatchButton *b : h.buttons())
        if (b->cell.y() == 100)
            lastRow.push_back(b);
    ASSERT_EQ(lastRow.size(), 1u);
    EXPECT_EQ(lastRow[0]->cell, QRectF(0, 100, 62.5, 44));
    EXPECT_EQ(h.buttons().size(), 9u);

    // Symbols not loaded yet: the loading text and a spinner in a 72-high grid; the store's
    // announcement fills it.
    p.debugSetObjectPicker(3, "");
    EXPECT_TRUE(h.store.symbolsRequested);
    EXPECT_TRUE(p.loading());
    EXPECT_EQ(p.countLabel()->text(), LE(QStringLiteral("読み込み中…")));
    EXPECT_EQ(p.gridDoc()->height(), 72);
    auto *spinner = p.gridDoc()->findChild<QWidget *>("objectGridSpinner");
    ASSERT_NE(spinner, nullptr);
    // Centred in the 268 × 72 grid: (268 - 28) / 2 = 120 and (72 - 28) / 2 = 22.
    EXPECT_EQ(spinner->geometry(), QRect(120, 22, 28, 28));
    h.store.symbols = {"star", "star.fill", "heart"};
    // The picker reacts before post returns: the loading flag, the list and the spinner are
    // checked without running the event loop.
    NotificationCenter::shared().post(Icons::iconsReady);
    EXPECT_FALSE(p.loading());
    EXPECT_EQ(p.filtered().size(), 3);
    EXPECT_EQ(p.gridDoc()->findChild<QWidget *>("objectGridSpinner"), nullptr);
    h.settle();
    EXPECT_EQ(h.buttons().size(), 3u);

    // The announcement leaves a picker showing icons alone.
    p.debugSetObjectPicker(1, "a1");
    // Filtering again would now list all three names, since each contains "a1". The single result
    // below shows that the list was not rebuilt.
    h.store.lucide = {"a1", "a10", "a11"};
    NotificationCenter::shared().post(Icons::iconsReady);
    EXPECT_EQ(p.filtered(), QStringList{"a1"});
}

TEST(ObjectPicker, OnlyRowsNearTheVisibleOnesExistAndScrollingRebuildsOnlyOnAWindowChange) {
    PickerHarness h;
    ObjectPicker &p = *h.picker;
    QStringList many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(QStringLiteral("icon-%1").arg(i));
    h.store.lucide = many;
    p.debugSetObjectPicker(1, "");
    h.settle();
    // A 600-point span touches at most 600 / 50 + 2 rows as the window counts them.
    const int rowsVisible = 600 / 50 + 2;
    // Two spare rows above and two below make at most 18 rows, or 72 buttons for 2000 names.
    EXPECT_LE(int(h.buttons().size()), (rowsVisible + 4) * 4);
    EXPECT_GT(h.buttons().size(), 0u);
    ASSERT_TRUE(p.renderedRows());
    EXPECT_EQ(p.renderedRows()->first, 0);

    // Scrolled so that the visible span starts 10 points into a row: a few points more touch
    // the same rows.
    QScrollBar *bar = h.scroll.verticalScrollBar();
    // 1010 is 20 rows of 50 plus 10 points. Three points more stay within row 20, while a further
    // 200 move the span on by four rows.
    bar->setValue(p.debugGridProbe()["gridDocY"].get<int>() + 1010);
    h.settle();
    const auto window = p.renderedRows();
    ASSERT_TRUE(window);
    EXPECT_GT(window->first, 0);
    const std::vector<ObjectSwatchButton *> before = h.buttons();
    // A few points further: the same rows, the same buttons.
    bar->setValue(bar->value() + 3);
    h.settle();
    EXPECT_EQ(p.renderedRows(), window);
    // Compares pointers, not contents: rebuilding the grid with equal swatches would count as a
    // failure.
    EXPECT_EQ(h.buttons(), before);
    // A few rows further: exactly the new window's rows.
    bar->setValue(bar->value() + 200);
    h.settle();
    ASSERT_TRUE(p.renderedRows());
    EXPECT_NE(p.renderedRows(), window);
    // Recovers each button's row from its 50-point pitch, to check that the first and last rows
    // built are those the picker reports.
    std::set<int> rows;
    for (ObjectSwatchButton *b : h.buttons())
        rows.insert(int(b->cell.y() / 50));
    EXPECT_EQ(*rows.begin(), p.renderedRows()->first);
    EXPECT_EQ(*rows.rbegin(), p.renderedRows()->second);
    EXPECT_LE(int(h.buttons().size()), (rowsVisible + 4) * 4);
}

TEST(ObjectPicker, PickingArmsTheCanvasAndHighlightsThatSwatchAlone) {
    PickerHarness h;
    ObjectPicker &p = *h.picker;
    ObjectInsertion &armed = h.canvas->insertion();
    const Tool toolBefore = h.canvas->pointer().tool;

    p.debugSetObjectPicker(0, "");
    h.settle();
    ASSERT_NE(h.button(3), nullptr);
    h.button(3)->click();
    // A cursor is armed by its kind with an empty ID; an emoji, further down, by its name with
    // kind 0. Picking must not switch the current tool.
    EXPECT_EQ(armed.lastObjectSource, ObjectSource::cursor);
    EXPECT_EQ(armed.lastObjectID, "");
    EXPECT_EQ(armed.lastObjectKind, 3);
    EXPECT_EQ(p.armedKey(), "cursor:3");
    for (ObjectSwatchButton *b : h.buttons())
        EXPECT_EQ(b->isArmed(), b->property("tag").toLongLong() == 3);
    EXPECT_EQ(h.canvas->pointer().tool, toolBefore);

    // A tag outside the list changes nothing.
    p.objectSwatchPicked(10);
    p.objectSwatchPicked(-1);
    EXPECT_EQ(p.armedKey(), "cursor:3");

    p.debugSetObjectPicker(2, "");
    h.settle();
    // The armed key survives the change of category. As keys carry their category, no swatch here
    // matches "cursor:3", not even the one with tag 3 in a longer list.
    for (ObjectSwatchButton *b : h.buttons())
        EXPECT_FALSE(b->isArmed()) << "a cursor key is no emoji's";
    h.button(1)->click();
    EXPECT_EQ(armed.lastObjectSource, ObjectSource::emoji);
    EXPECT_EQ(armed.lastObjectID, "grinning cat");
    EXPECT_EQ(armed.lastObjectKind, 0);
    EXPECT_EQ(p.armedKey(), "2:grinning cat");

    // After a rebuild the same swatch shows armed again, at its new place.
    p.debugSetObjectPicker(2, "grin");
    h.settle();
    ASSERT_NE(h.button(0), nullptr);
    // "grinning cat" had tag 1 and is now the only match, at tag 0. The highlight follows the key,
    // not the position.
    EXPECT_TRUE(h.button(0)->isArmed());
}

TEST(ObjectPicker, SwatchPicturesAreMadeOnceAtTwentySixPoints) {
    int made = 0;
    FakeStore store;
    ObjectPickerSource source = store.source();
    // A copy of the original function, taken before source.image is replaced; the wrapper would
    // otherwise call itself.
    const auto draw = source.image;
    source.image = [&made, draw](ObjectSource s, const QString &n, std::int64_t k, const QColor &c,
                                 double px) {
        ++made;
        return n == "missing" ? QImage() : draw(s, n, k, c, px);
    };
    PickerHarness h(source);
    ObjectPicker &p = *h.picker;
    // Building the harness already shows the cursors and draws their pictures, so the icons are
    // counted from here: one drawing for each of the store's four.
    const int cursors = made;
    p.debugSetObjectPicker(1, "");
    h.settle();
    const int first = made;
    EXPECT_EQ(first - cursors, 4);
    const QImage heart = p.cachedObjectSwatchImage(1, "heart");
    const double dpr = heart.devicePixelRatio();
    EXPECT_EQ(heart.width() / dpr, 26); // 2:1 picture: the longer side is 26 points
    EXPECT_EQ(heart.height() / dpr, 13);
    p.debugSetObjectPicker(1, "");
    h.settle();
    EXPECT_EQ(made, first);
    // A missing picture is asked for again next time.
    EXPECT_TRUE(p.cachedObjectSwatchImage(9, "missing").isNull());
    // An empty picture is not kept in the cache, so both calls reach the source and the count
    // rises by two.
    EXPECT_TRUE(p.cachedObjectSwatchImage(9, "missing").isNull());
    EXPECT_EQ(made, first + 2);
}

// Pictures that are slow to draw (colour emoji) are drawn off the main thread: the grid is laid
// out at once with empty swatches, each picture is asked for once however often the grid is laid
// out meanwhile, arrives in its swatch, and is served from the cache next time. The others are
// drawn at once, on the main thread.
TEST(ObjectPicker, SlowPicturesArriveFromTheBackgroundOnceEach) {
    FakeStore store;
    ObjectPickerSource source = store.source();
    // The lock and the two records are declared before the harness, so they outlive the picker
    // whose drawing function refers to them. Worker threads write the records too, so each access
    // holds the lock.
    std::mutex lock;
    std::map<QString, int> drawn;
    std::set<QString> onMain;
    const auto draw = source.image;
    source.image = [&, draw](ObjectSource s, const QString &n, std::int64_t k, const QColor &c,
                             double px) {
        const std::lock_guard<std::mutex> hold(lock);
        ++drawn[n];
        if (Dispatch::isMainThread())
            onMain.insert(n);
        return n == "dog face" ? QImage() : draw(s, n, k, c, px);
    };
    source.drawnInBackground = [](ObjectSource s) { return s == ObjectSource::emoji; };
    PickerHarness h(source);
    ObjectPicker &p = *h.picker;
    {
        // Held in a scope of its own: the drawing function takes the same lock, and keeping it
        // while the picker draws would block the test.
        const std::lock_guard<std::mutex> hold(lock); // the cursors shown first
        drawn.clear();
        onMain.clear();
    }
    // Finds a swatch by its localised tooltip. A missing button and a button without a picture
    // both give a null image, so the number of buttons is checked before a null result is relied
    // on.
    const auto swatchImage = [&h](const char *name) {
        for (ObjectSwatchButton *b : h.buttons())
            if (b->toolTip() == LE(QString::fromUtf8(name)))
                return b->image();
        return QImage();
    };
    const auto waitForPictures = [&p] {
        // Waiting runs the event loop, which lets finished pictures reach their swatches. A failed
        // ASSERT leaves only this lambda, so the pending count is checked again after the call.
        ASSERT_TRUE(QTest::qWaitFor([&p] { return p.pendingImageCount() == 0; }, 5000))
            << "pictures still pending";
    };

    p.debugSetObjectPicker(2, "");
    p.debugSetObjectPicker(2, ""); // laid out again before anything arrived
    ASSERT_EQ(h.buttons().size(), 3u);
    EXPECT_TRUE(swatchImage("cat face").isNull()) << "the grid does not wait for its pictures";
    waitForPictures();
    h.settle();
    EXPECT_EQ(p.pendingImageCount(), 0u);
    ASSERT_FALSE(swatchImage("cat face").isNull());
    EXPECT_EQ(swatchImage("cat face").width() / swatchImage("cat face").devicePixelRatio(), 26);
    EXPECT_FALSE(swatchImage("grinning cat").isNull());
    // A failed drawing still ends its request; otherwise the pending count would never fall to 0.
    EXPECT_TRUE(swatchImage("dog face").isNull()) << "no picture: the swatch stays empty";
    {
        const std::lock_guard<std::mutex> hold(lock);
        EXPECT_EQ(drawn["cat face"], 1);
        EXPECT_EQ(drawn["grinning cat"], 1);
        EXPECT_TRUE(onMain.empty());
    }
    // A keystroke shows the pictures it has at once and asks for none of them again.
    p.searchField()->setText(QStringLiteral("cat"));
    h.settle();
    ASSERT_EQ(h.buttons().size(), 2u);
    EXPECT_FALSE(swatchImage("grinning cat").isNull());
    EXPECT_EQ(p.pendingImageCount(), 0u);
    // Outline icons are drawn at once on the main thread.
    p.debugSetObjectPicker(1, "heart");
    // Read with neither a wait nor an event round, so the picture must have been drawn during the
    // layout itself.
    EXPECT_FALSE(swatchImage("heart").isNull());
    // Nothing is drawn after this point, so the lock can stay held to the end; it is released
    // before the harness is destroyed.
    const std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(onMain, (std::set<QString>{"heart", "heart-off"}));
    EXPECT_EQ(drawn["cat face"], 1);
}

TEST(ObjectPicker, TheHeaderStaysPinnedWhileThePickerShows) {
    PickerHarness h;
    ObjectPicker &p = *h.picker;
    h.picker->updateObjectStickyPosition();
    QWidget *content = p.stickyContent();
    EXPECT_FALSE(p.stickyBar()->isHidden());
    EXPECT_TRUE(content->isAncestorOf(h.headerRow));
    EXPECT_TRUE(content->isAncestorOf(h.hair));
    EXPECT_TRUE(content->isAncestorOf(h.objectSection));
    // The object section sits just above the category control.
    auto *column = static_cast<QVBoxLayout *>(content->layout());
    EXPECT_EQ(column->indexOf(h.objectSection) + 1, column->indexOf(p.categoryControl()));
    const int fitting = content->sizeHint().height();
    // The bar spans the full 296 points, margins included, and is 8 points taller than its
    // content.
    EXPECT_EQ(p.stickyBar()->geometry(), QRect(0, 0, 296, fitting + 8));
    // The stack's own top margin already supplies 14 points. With content 100 high the bar is 108,
    // the section's margin 94, and 14 + 94 puts the picker's first row exactly below the bar.
    EXPECT_EQ(p.section()->layout()->contentsMargins().top(), fitting + 8 - 14);

    const nlohmann::json probe = p.debugGridProbe();
    EXPECT_EQ(probe["stickyHidden"], false);
    EXPECT_EQ(probe["stickyH"], fitting + 8);
    EXPECT_EQ(probe["phH"], fitting);
    EXPECT_EQ(probe["docH"], p.gridDoc()->height());
    // Ten cursors fill three rows, all within the rendered window, so every one has a button.
    EXPECT_EQ(probe["btnCount"], 10);
    EXPECT_EQ(probe["style"], "overlay");

    // Hiding the section does not move the rows by itself here; the update that follows hands them
    // back to the stack in their old order, with the object section directly before the picker's
    // section.
    h.section->hide();
    p.updateObjectStickyPosition();
    EXPECT_TRUE(p.stickyBar()->isHidden());
    EXPECT_EQ(h.stack->indexOf(h.headerRow), 0);
    EXPECT_EQ(h.stack->indexOf(h.hair), 1);
    EXPECT_EQ(h.stack->indexOf(h.objectSection) + 1, h.stack->indexOf(h.section));
    EXPECT_FALSE(content->isAncestorOf(h.headerRow));
}

TEST(ObjectPicker, ProbeWithoutAPickerReportsAbsentViews) {
    // Without a picker the heights read 0, while the count and the positions read -1, which tells
    // an absent grid from an empty one or one at the top.
    const nlohmann::json probe = ObjectPicker::probeWithoutPicker(nullptr);
    EXPECT_EQ(probe["ok"], true);
    EXPECT_EQ(probe["docH"], 0);
    EXPECT_EQ(probe["stickyHidden"], true);
    EXPECT_EQ(probe["btnCount"], -1);
    EXPECT_EQ(probe["firstBtnY"], -1);
    EXPECT_EQ(probe["gridDocY"], -1);
}

TEST(ObjectPicker, GrabShowsTheCursorsWithOneArmed) {
    PickerHarness h;
    h.picker->debugSetObjectPicker(1, "");
    h.store.lucide = {"arrow-up", "heart", "star", "circle", "square", "triangle"};
    h.picker->debugSetObjectPicker(0, "");
    h.settle();
    h.picker->objectSwatchPicked(3);
    h.picker->updateObjectStickyPosition();
    h.settle();
    // The picture is saved for viewing; the test checks only that saving succeeds and compares no
    // pixels.
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("ObjectPicker"));
    EXPECT_TRUE(h.scroll.grab().save(dir + "/object-picker-cursors.png"));
}

} // namespace
} // namespace pictavo
