/*
 * Checks the editor's lookup tables, stored defaults and window arithmetic against exact expected
 * results. Where a test has an array of cases, it loops over them with EXPECT, so one wrong row is
 * reported with its own label and the remaining rows still run. Rows that carry a `set` function
 * share one Defaults object on a path in a temporary folder, so a row starts from whatever the
 * earlier rows stored and their order matters. Expected Japanese names depend on the shared
 * interface language, which a scoped helper switches and then puts back.
 */
#include "editor/state/EditorLabels.h"
#include "editor/state/EditorState.h"
#include "editor/state/EditorToolTables.h"
#include "editor/window/EditorWindowGeometry.h"
#include "editor/window/ExportUsage.h"
#include "foundation/Localization.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {
// Switches the shared language to Japanese for one scope. `before` is initialised ahead of the
// constructor body, so it holds the earlier language, and the destructor restores it even when an
// ASSERT leaves the test early. Otherwise later tests in the process would run in Japanese.
struct JapaneseUI {
    AppLanguage before = L10n::shared().language();
    JapaneseUI() { L10n::shared().setLanguage(AppLanguage::ja); }
    ~JapaneseUI() { L10n::shared().setLanguage(before); }
};
} // namespace

TEST(EditorWindowGeometryTest, ContentSizeFromCaptureAndScreen) {
    struct Case {
        QSizeF capture;
        std::optional<QSize> screen;
        QSize expected;
    };
    // Small captures get the floor of 880 x 560, and large ones are capped at 85 % of the screen:
    // 1440 x 900 gives 1224 x 765. The 900 x 700 capture becomes 964 wide, 64 more than itself,
    // while its height meets the 765 cap. A capture with an infinite or negative side ends at the
    // floor instead of spreading into the window size.
    const Case cases[] = {
        {{100, 100}, QSize(1440, 900), {880, 560}},
        {{3000, 2000}, QSize(1440, 900), {1224, 765}},
        {{900, 700}, QSize(1440, 900), {964, 765}},
        {{1000, 400}, QSize(800, 600), {680, 510}}, // the cap wins over the floor
        {{100, 100}, std::nullopt, {880, 560}},
        {{qInf(), -5}, QSize(1440, 900), {880, 560}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorWindowGeometry::contentSize(c.capture, c.screen), c.expected)
            << c.capture.width() << "x" << c.capture.height();
}

TEST(EditorWindowGeometryTest, FirstWindowCentredLaterOnesCascade) {
    const QRect screen(0, 0, 1440, 900);
    // Centring leaves half the spare room on each side: (1440 - 880) / 2 = 280 and (900 - 560) / 2
    // = 170. The next screen starts at (100, 30), and that corner is added in: 100 + 280 = 380 and
    // 30 + 155 = 185.
    EXPECT_EQ(EditorWindowGeometry::origin({880, 560}, screen, std::nullopt), QPoint(280, 170));
    EXPECT_EQ(EditorWindowGeometry::origin({880, 560}, QRect(100, 30, 1440, 870), std::nullopt),
              QPoint(380, 185));
    // No wrap at the screen edge.
    EXPECT_EQ(EditorWindowGeometry::origin({880, 560}, screen, QPoint(1400, 880)),
              QPoint(1432, 912));
}

TEST(EditorToolTablesTest, NamesAndTables) {
    JapaneseUI ja;
    EXPECT_EQ(EditorToolTables::typeName(Tool::pen), QStringLiteral("ペン (多角形)"));
    EXPECT_EQ(EditorToolTables::typeName(Tool::pencil), QStringLiteral("ペン"));
    EXPECT_EQ(EditorToolTables::typeName(Tool::select), QStringLiteral("オブジェクト"));
    const QString table = EditorToolTables::importToolTable();
    // The ids run from 1 to 21 with 14 left out, hence 20 entries. The two negative checks below
    // pin down which tools are missing: select, with id 0, and crop, with id 14.
    EXPECT_EQ(table.split(QStringLiteral(", ")).size(), 20);
    EXPECT_TRUE(table.startsWith(QStringLiteral("1=arrow, 2=line, 3=leader")));
    EXPECT_TRUE(table.endsWith(QStringLiteral("21=pen")));
    EXPECT_FALSE(table.contains(QStringLiteral("0=select")));
    EXPECT_FALSE(table.contains(QStringLiteral("14=crop")));
}

TEST(EditorToolTablesTest, SavedHeadEnd) {
    QTemporaryDir dir;
    Defaults d(dir.filePath("d.json").toStdString());
    struct Case {
        const char *name;
        std::function<void()> set;
        LineEnd expected;
    };
    // A stored 0 is a real choice (no head) and must not be confused with an absent key, which
    // gives the triangle. The number 7 and the text "1" also give the triangle, so a text is not
    // converted to a number.
    const Case cases[] = {
        {"absent", [&] { d.remove("style.headEnd"); }, LineEnd::triangle},
        {"stored 4", [&] { d.setInt("style.headEnd", 4); }, LineEnd::circleFilled},
        {"stored 0", [&] { d.setInt("style.headEnd", 0); }, LineEnd::none},
        {"out of range", [&] { d.setInt("style.headEnd", 7); }, LineEnd::triangle},
        {"a text", [&] { d.setString("style.headEnd", "1"); }, LineEnd::triangle},
    };
    for (const Case &c : cases) {
        c.set();
        EXPECT_EQ(EditorToolTables::savedHeadEnd(d), c.expected) << c.name;
    }
}

TEST(EditorLabelsTest, DisplayKind) {
    JapaneseUI ja;
    Annotation html(Tool::object, {}, {}, Color::rgba(0, 0, 0));
    html.htmlSource = QStringLiteral("<b>x</b>");
    html.imagePNG = QByteArray("png");
    // Each annotation is a copy of the one before with its strongest content removed. So `video`
    // still carries the PNG and `html` carries markup and a PNG, which is what lets the cases
    // below test precedence.
    Annotation video = html;
    video.htmlSource.clear();
    video.videoObjectPath = QStringLiteral("/m.mp4");
    Annotation image = video;
    image.videoObjectPath.clear();
    Annotation plain = image;
    plain.imagePNG.reset();
    using K = EditorLabels::DisplayKind;
    struct Case {
        const char *name;
        std::optional<Annotation> a;
        Tool tool;
        K expected;
    };
    // The annotation's content is consulted for the object tool alone: the last row passes the
    // HTML annotation with the leader tool and still gets the leader's labels.
    const Case cases[] = {
        {"HTML wins over image", html, Tool::object, {"HTML", "HTML", "curlybraces.square"}},
        {"video wins over image", video, Tool::object, {"動画", "VIDEO", "video"}},
        {"image", image, Tool::object, {"画像", "IMAGE", "photo"}},
        {"plain object", plain, Tool::object, {"アイコン", "OBJECT", "smiley.fill"}},
        {"no annotation", std::nullopt, Tool::object, {"アイコン", "OBJECT", "smiley.fill"}},
        {"a tool", html, Tool::leader, {"引き出し線", "LEADER", "arrow.turn.left.up"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorLabels::displayKind(c.a, c.tool), c.expected) << c.name;
}

TEST(EditorLabelsTest, VideoRowLabel) {
    JapaneseUI ja;
    const auto make = [](Tool t, const char *text, const char *track) {
        Annotation a(t, {}, {}, Color::rgba(0, 0, 0));
        a.text = QString::fromUtf8(text);
        a.trackName = QString::fromUtf8(track);
        return a;
    };
    struct Case {
        Annotation a;
        QString expected;
    };
    // The track name beats the text, and the text beats the tool's name. Crop and pen have no
    // Japanese row name here and show their plain identifiers, although pen does have a Japanese
    // name in the tool table.
    const Case cases[] = {
        {make(Tool::text, "", ""), QStringLiteral("テキスト")},
        {make(Tool::text, "hello", ""), QStringLiteral("hello")},
        {make(Tool::callout, "hello", "Intro"), QStringLiteral("Intro")},
        {make(Tool::line, "", ""), QStringLiteral("線")},
        {make(Tool::blur, "", ""), QStringLiteral("モザイク")},
        {make(Tool::crop, "", ""), QStringLiteral("crop")},
        {make(Tool::pen, "", ""), QStringLiteral("pen")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorLabels::videoRowLabel(c.a), c.expected) << c.expected.toStdString();
}

TEST(EditorStateTest, InitialValues) {
    QTemporaryDir dir;
    Defaults d(dir.filePath("d.json").toStdString());
    struct Case {
        const char *name;
        std::function<void()> set;
        bool snap;
        bool mixer;
    };
    // Rows build on each other. The text stored for the snap key replaces the earlier false and
    // reads as the default, true; it is still there in the last row, which is why that row expects
    // snap to be true.
    const Case cases[] = {
        {"absent", [] {}, true, false},
        {"snap false", [&] { d.setBool("video.snapEnabled", false); }, false, false},
        {"snap a text", [&] { d.setString("video.snapEnabled", "yes"); }, true, false},
        {"mixer on", [&] { d.setBool("video.mixerVisible", true); }, true, true},
    };
    for (const Case &c : cases) {
        c.set();
        const EditorState s = EditorState::initial(d);
        EXPECT_EQ(s.video.videoSnapEnabled, c.snap) << c.name;
        EXPECT_EQ(s.video.videoMixerVisible, c.mixer) << c.name;
    }
    // Two states made from the same defaults must still differ in their load id, so the id cannot
    // come from stored settings.
    const EditorState a = EditorState::initial(d), b = EditorState::initial(d);
    EXPECT_NE(a.history.historyLoadID, b.history.historyLoadID);
    EXPECT_EQ(a.tools.currentTool, Tool::select);
    EXPECT_EQ(a.history.historyDisplayLimit, 50);
    EXPECT_EQ(a.inspector.currentInspectorTab, InspectorTab::basic);
    EXPECT_TRUE(a.window.isFitMode);
    EXPECT_EQ(EditorInspectorState::accordionNoneKey.size(), 9);
    EXPECT_EQ(EditorMeasures::sidebarContentWidth, 268);
}

TEST(EditorStateTest, PillsStandForTheCurrentKinds) {
    EditorToolState t;
    // Pills 5 and 1 stand for a group and answer with the kind last set in the state, while pill
    // 10 is text whatever the kinds are. Unknown numbers, negative ones included, give no tool.
    EXPECT_EQ(t.toolForPill(5), Tool::rect);
    EXPECT_EQ(t.toolForPill(1), Tool::line);
    t.shapeKind = Tool::star;
    t.lineKind = Tool::curve;
    EXPECT_EQ(t.toolForPill(5), Tool::star);
    EXPECT_EQ(t.toolForPill(1), Tool::curve);
    EXPECT_EQ(t.toolForPill(10), Tool::text);
    EXPECT_EQ(t.toolForPill(99), std::nullopt);
    EXPECT_EQ(t.toolForPill(-1), std::nullopt);
}

namespace pictavo::test {

TEST(ExportUsageTest, SizeBucketsAtTheirBoundaries) {
    // Each limit belongs to the larger bucket: 199999 is "s" and 200000 is "m". The last size
    // needs the qint64 cast before the shift, since shifting a plain 32-bit int by 40 is
    // undefined, and it shows that sizes beyond 32 bits are not cut short.
    const struct {
        qint64 bytes;
        const char *bucket;
    } cases[] = {
        {0, "s"},       {199999, "s"},  {200000, "m"},  {999999, "m"},
        {1000000, "l"}, {4999999, "l"}, {5000000, "xl"}, {qint64(1) << 40, "xl"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportUsage::sizeBucket(c.bytes), QString::fromLatin1(c.bucket)) << c.bytes;
}

} // namespace pictavo::test
