/*
 * Checks the lint, contrast, layout, audit, clear and subject-detection calls of ReviewLint
 * against small documents built in memory. Lint tests start from a document that raises no
 * warning, add the one thing that should, and compare the JSON reply; the backdrop is either
 * injected as fixed numbers or drawn by a real CanvasRenderer. Expected notes are compared as
 * exact strings, so a change of wording, rounding or threshold in the code under test breaks them.
 * One test also runs a system Python module to compare contrast ratios.
 */
#include "canvas/automation/ReviewLint.h"
#include "canvas/automation/ReviewLintAudit.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/Alignment.h"
#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/Annotation.h"

#include "CanvasTestSupport.h"

#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

using namespace pictavo;
using json = nlohmann::json;

namespace {

// For whole sizes one pixel equals one point, so pixel and document coordinates agree. A size of 0
// x 0 gives a null image, which is how the "no canvas" reply is provoked.
CanvasDocument lintDocument(QSizeF points, QColor colour = Qt::white) {
    QImage pixels(int(points.width()), int(points.height()), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(colour);
    CanvasDocument doc(CapturedImage{pixels, points, false});
    doc.framing = test::bareFraming();
    return doc;
}

// Start and end are the same point, so the extent of the text has to come from measuring the
// string at its font size, not from the two corners.
Annotation lintText(const QString &text, QPointF at, Color colour = Color::rgba(0, 0, 0)) {
    Annotation a(Tool::text, at, at, colour);
    a.text = text;
    a.fontSize = 24;
    return a;
}

Annotation plate(const QRectF &r, Color fill) {
    Annotation a(Tool::rect, r.topLeft(), r.bottomRight(), fill);
    a.filled = true;
    a.fillColor = fill;
    return a;
}

// A lint canvas whose backdrop under every text is `stats` (none: not measurable).
json lint(const CanvasDocument &doc, std::optional<ReviewLint::BackdropStats> stats,
          const json *thresholds = nullptr) {
    // There are no painters here, so the backdrop comes only from the last callback, which ignores
    // the index and rectangle it is asked about. Ids are the index plus 100, so a warning that
    // mixes up index and id is noticed.
    ReviewLint::LintCanvas canvas{doc, nullptr, [](std::int64_t i) { return 100 + i; },
                                  [stats](std::int64_t, const QRectF &) { return stats; }};
    return ReviewLint::debugBannerLint(canvas, thresholds);
}

// Keeps the order of the reply and any duplicates, so comparing with a one-element list also
// proves that nothing else was reported.
std::vector<std::string> checks(const json &reply) {
    std::vector<std::string> out;
    for (const json &w : reply["warnings"])
        out.push_back(w["check"]);
    return out;
}

// A document that passes every check but the ones a case provokes: a small grey ellipse in
// every cell of the empty-region grid.
CanvasDocument busyDocument(QSizeF size = {1000, 500}) {
    CanvasDocument doc = lintDocument(size);
    std::vector<Annotation> list;
    // The grid is 10 columns by 8 rows. At 1000 x 500 a cell is 100 x 62.5 points and its ellipse
    // covers the middle 80% each way, so the first runs from (10, 6.25) to (90, 56.25). The 80
    // ellipses take indices 0 to 79, and whatever a test appends starts at 80.
    const double cw = size.width() / 10, ch = size.height() / 8;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 10; ++col)
            list.emplace_back(Tool::ellipse, QPointF(col * cw + 0.1 * cw, row * ch + 0.1 * ch),
                              QPointF(col * cw + 0.9 * cw, row * ch + 0.9 * ch),
                              Color::rgba(0.5, 0.5, 0.5));
    doc.setAnnotations(list);
    return doc;
}

} // namespace

// The class follows from width divided by height, and a value on a boundary belongs to the class
// above it: 0.95 is already square while 0.94 is vertical, 1.05 is rect, 1.5 is wide and 4.0 is
// leaderboard.
TEST(ReviewLint, RatioClassesAtTheirBoundaries) {
    const struct {
        double w, h;
        const char *cls;
    } cases[] = {{105, 100, "rect"},  {95, 100, "square"},       {150, 100, "wide"},
                 {400, 100, "leaderboard"}, {94, 100, "vertical"}, {100, 100, "square"}};
    for (const auto &c : cases) {
        const CanvasDocument doc = lintDocument({c.w, c.h});
        EXPECT_EQ(lint(doc, std::nullopt)["ratioClass"], c.cls) << c.w << "x" << c.h;
    }
    // A canvas without area gets an error object in place of a report, so callers have to look at
    // "ok" before reading warnings or stats.
    EXPECT_EQ(lint(lintDocument({0, 0}), std::nullopt),
              (json{{"ok", false}, {"error", "no canvas"}}));
}

TEST(ReviewLint, EmptyDocumentIsSparseAndFails) {
    const json r = lint(lintDocument({1000, 500}), std::nullopt);
    ASSERT_EQ(r["warnings"].size(), 2u);
    EXPECT_EQ(r["warnings"][0],
              (json{{"check", "low_density"},
                    {"level", "info"},
                    {"note", "要素数0 (<5 = 同クラス実配信のp25)。散らし/チップ/帯で埋める (elegant "
                             "意図なら可)"}}));
    EXPECT_EQ(r["warnings"][1],
              (json{{"check", "empty_region"},
                    {"level", "warn"},
                    {"note", "空白セル100% (>45% = 同クラス実配信のp75+5)。サブ写真 "
                             "(丸切り抜き)/見どころチップ/装飾で埋める — "
                             "要素数が足りていてもスカスカに見える"}}));
    // Two warnings but a count of 1: only the "warn" level is counted, and that count is what
    // makes the document fail. The "info" entry for low density leaves it alone.
    EXPECT_EQ(r["warnCount"], 1);
    EXPECT_EQ(r["passed"], false);
    EXPECT_EQ(r["stats"], (json{{"elements", 0}, {"hueBuckets", 0}, {"textTier", 0},
                                {"hierarchyRatio", 0.0}}));
    // Low density alone is advice, not a failure.
    const json full = lint(busyDocument(), std::nullopt);
    EXPECT_TRUE(checks(full).empty()) << full.dump();
    EXPECT_EQ(full["passed"], true);
    json few = json::parse(R"({"rect": {"min_elements": 100}})");
    // 1050 x 1000 has a ratio of 1.05 and so falls in the rect class, which makes the override
    // apply. Its 80 ellipses are fewer than the 100 asked for, yet the document still passes.
    const json sparse = lint(busyDocument({1050, 1000}), std::nullopt, &few);
    EXPECT_EQ(checks(sparse), std::vector<std::string>{"low_density"});
    EXPECT_EQ(sparse["passed"], true);
}

// The built-in limits for the wide class are 5 elements and 45% empty cells. An override counts
// only under the canvas's own class and only where its value is a number: the rect entry, the
// string "9" and the array all fall back to the defaults. A fraction is cut off, so 99.9 becomes
// 99, and 0 is a real value, not a missing one.
TEST(ReviewLint, ThresholdsOfTheCanvasClassOnly) {
    const CanvasDocument doc = lintDocument({1000, 500}); // wide
    const struct {
        const char *thresholds;
        int minElements, emptyMax;
    } cases[] = {
        {R"({"rect": {"min_elements": 1, "empty_max_pct": 100}})", 5, 45},
        {R"({"wide": {"min_elements": "9", "empty_max_pct": 99.9}})", 5, 99},
        {R"({"wide": {"min_elements": 0}})", 0, 45},
        {R"({"wide": [1, 2]})", 5, 45},
    };
    for (const auto &c : cases) {
        const json t = json::parse(c.thresholds);
        const json r = lint(doc, std::nullopt, &t);
        EXPECT_EQ(r["thresholds"],
                  (json{{"min_elements", c.minElements}, {"empty_max_pct", c.emptyMax}}))
            << c.thresholds;
    }
    const json none = json::parse(R"({"wide": {"min_elements": 0, "empty_max_pct": 100}})");
    // Both comparisons are strict: 0 elements is not below 0 and 100% empty is not above 100, so
    // even a blank document raises nothing.
    EXPECT_TRUE(checks(lint(doc, std::nullopt, &none)).empty());
}

TEST(ReviewLint, BackdropContrastDecidesBetweenLowContrastAndBusy) {
    CanvasDocument doc = busyDocument();
    auto list = doc.annotations();
    list.push_back(lintText(QStringLiteral("見出しテキストです長い"), {300, 200}));
    doc.setAnnotations(list);
    // The text follows the 80 ellipses, so its index is 80 and its id in the reply is 180.
    const std::int64_t t = std::int64_t(list.size()) - 1;
    // Black text: contrast = (lum + 0.05) / 0.05.
    const struct {
        // The luminances are solved backwards from the wanted contrast: 2.99 * 0.05 - 0.05 =
        // 0.0995, and (0.0995 + 0.05) / 0.05 = 2.99. Below 3.0 the text is low_contrast, and the
        // high variance adds no second warning. At 3.5 the variance decides, with 0.03 reported
        // and 0.02 accepted. A luminance of 0.2 gives a contrast of 5, where even a variance of
        // 0.5 is fine.
        double lum, variance;
        const char *check; // null: nothing
        const char *note;
    } cases[] = {
        {2.99 * 0.05 - 0.05, 0.5, "low_contrast",
         "「見出しテキストで」の実測コントラスト 2.99 (<3.0)。座布団/色替えを検討"},
        {3.5 * 0.05 - 0.05, 0.03, "busy_backdrop",
         "「見出しテキストで」の下地が賑やか (分散0.03) でコントラスト 3.5。帯/座布団か静かな領域へ"},
        {3.5 * 0.05 - 0.05, 0.02, nullptr, nullptr},
        {0.2, 0.5, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const json r = lint(doc, ReviewLint::BackdropStats{c.lum, c.variance});
        if (!c.check) {
            EXPECT_TRUE(checks(r).empty()) << r.dump();
            continue;
        }
        ASSERT_EQ(r["warnings"].size(), 1u) << r.dump();
        // The note quotes only the first eight characters of the eleven-character text.
        EXPECT_EQ(r["warnings"][0], (json{{"check", c.check},
                                          {"level", "warn"},
                                          {"index", t},
                                          {"id", 100 + t},
                                          {"note", c.note}}));
    }
}

TEST(ReviewLint, SafeZoneOnlyForTextsThatCrossTheMargin) {
    // Measured at the origin, so ink.left() is the gap between the anchor and the first visible
    // pixel column. Placing the anchor at 10 - ink.left() puts the visible edge exactly 10 points
    // from the border, which is less than 3% of either side (30 and 15 points).
    const QRectF ink = Alignment::visualBounds(lintText("Edge", {0, 0}));
    const struct {
        double x;
        // The text at -500 lies wholly outside the canvas. It does not cross the margin, so this
        // check has to leave it alone.
        bool warned;
    } cases[] = {{500, false}, {10 - ink.left(), true}, {-500, false}};
    for (const auto &c : cases) {
        CanvasDocument doc = busyDocument();
        auto list = doc.annotations();
        list.push_back(lintText("Edge", {c.x, 200}));
        doc.setAnnotations(list);
        const json r = lint(doc, std::nullopt);
        EXPECT_EQ(checks(r) == std::vector<std::string>{"safe_zone"}, c.warned)
            << c.x << " " << r.dump();
        if (c.warned) {
            EXPECT_EQ(r["warnings"][0]["note"],
                      "「Edge」が端3%のセーフゾーンにかかる (媒体トリミングで切れる恐れ)");
        }
    }
}

TEST(ReviewLint, PlateMisalignForALoneTextOnly) {
    const Annotation text = lintText("Sale", {300, 200});
    const QRectF R = Alignment::visualBounds(text);
    // A plate three times the text's size, its centre 7.5% of its width to the left.
    const QRectF small = Alignment::visualBounds(lintText("x", {0, 0}));
    QRectF P(0, 0, R.width() * 3, R.height() * 3);
    // The plate moves left, so the text sits to the right of its centre by 0.075 of the plate
    // width. The note reports that as x7%, with y0% because both centres share one height.
    P.moveCenter(R.center() - QPointF(0.075 * P.width(), 0));
    // The same off-centre text is linted twice, alone on the plate and then with a second text
    // below it. Several texts on one plate form a layout of their own, for which being off centre
    // says nothing.
    for (bool second : {false, true}) {
        CanvasDocument doc = busyDocument();
        auto list = doc.annotations();
        list.push_back(plate(P, Color::rgba(0.5, 0.5, 0.5)));
        list.push_back(text);
        if (second)
            list.push_back(lintText("x", P.center() - small.center() + QPointF(0, 0.3 * P.height())));
        doc.setAnnotations(list);
        const json r = lint(doc, std::nullopt);
        const auto found = checks(r);
        if (second) {
            // Only the absence of this one check is asserted, because the second text may raise
            // others.
            EXPECT_TRUE(std::find(found.begin(), found.end(), "plate_misalign") == found.end());
            continue;
        }
        ASSERT_EQ(found, std::vector<std::string>{"plate_misalign"}) << r.dump();
        EXPECT_EQ(r["warnings"][0]["note"],
                  "「Sale」がプレート中心からズレ (x7%/y0%)。alignObjects で中央合わせ");
    }
}

TEST(ReviewLint, HueBucketsAndHierarchy) {
    CanvasDocument doc = busyDocument();
    auto list = doc.annotations();
    // Hue 0.99 lies just below the point where the colour circle wraps round to 0, so it must
    // share a bucket with pure red. Without the wrap the two reds would count as two hues.
    QColor nearRed = QColor::fromHsvF(0.99f, 1.0f, 1.0f);
    list.push_back(plate({10, 10, 20, 20}, Color::rgba(1, 0, 0)));
    list.push_back(plate({40, 10, 20, 20},
                         Color::rgba(nearRed.redF(), nearRed.greenF(), nearRed.blueF())));
    list.back().strokeEnabled = false;
    list[0].strokeEnabled = false;
    list.back().strokeEnabled = false;
    // Greys never count; pale near-white neither.
    list.push_back(plate({70, 10, 20, 20}, Color::rgba(0.95, 0.93, 0.93)));
    list.back().strokeEnabled = false;
    doc.setAnnotations(list);
    json r = lint(doc, std::nullopt);
    // The 80 grey ellipses, the two reds and the pale plate together leave a single bucket.
    EXPECT_EQ(r["stats"]["hueBuckets"], 1) << r.dump();
    // Green and blue texts make three.
    list.push_back(lintText("A", {200, 300}, Color::rgba(0, 0.8, 0)));
    list.push_back(lintText("B", {700, 300}, Color::rgba(0, 0, 1)));
    doc.setAnnotations(list);
    r = lint(doc, std::nullopt);
    // Red, green and blue make three buckets, one more than the two that are accepted.
    ASSERT_EQ(checks(r), std::vector<std::string>{"too_many_hues"}) << r.dump();
    EXPECT_EQ(r["warnings"][0]["note"],
              "有彩色の色相が3系統 (目安: 地+アクセントの2系統まで)。図形の既定色(赤)の混入も確認");

    // Two headlines of one size far apart: no hierarchy, named by the second.
    CanvasDocument two = busyDocument();
    auto texts = two.annotations();
    Annotation big = lintText("Big", {100, 50});
    big.fontSize = 60;
    // A copy of the headline, so both have font size 60 and the hierarchy ratio is 60 / 60 = 1.0.
    // Only the position differs: y 50 against y 380.
    Annotation other = big;
    other.start = other.end = QPointF(100, 380);
    texts.push_back(big);
    texts.push_back(other);
    two.setAnnotations(texts);
    r = lint(two, std::nullopt);
    ASSERT_EQ(checks(r), std::vector<std::string>{"no_hierarchy"}) << r.dump();
    EXPECT_EQ(r["warnings"][0]["index"], texts.size() - 1);
    EXPECT_EQ(r["warnings"][0]["note"],
              "最大テキストと2番目のサイズが拮抗 (比1.00)。主訴求を1つに絞りサイズ差を付ける");
    EXPECT_EQ(r["stats"]["textTier"], 2);
    EXPECT_DOUBLE_EQ(r["stats"]["hierarchyRatio"].get<double>(), 1.0);
    // The same text right under the headline is its subline, not a rival.
    texts.back().start = texts.back().end = QPointF(100, 120);
    two.setAnnotations(texts);
    // Size alone does not make a rival. With the second text moved up to y 120 the warning goes
    // away although both sizes are still equal.
    EXPECT_TRUE(checks(lint(two, std::nullopt)).empty());
    // A lone text: tier 1, ratio 0.
    texts.pop_back();
    two.setAnnotations(texts);
    r = lint(two, std::nullopt);
    EXPECT_EQ(r["stats"]["textTier"], 1);
    EXPECT_EQ(r["stats"]["hierarchyRatio"], 0.0);
}

TEST(ReviewLint, ContrastAtOnARenderedPlate) {
    CanvasDocument doc = lintDocument({400, 200});
    doc.setAnnotations({plate({50, 50, 300, 100}, Color::rgba(0, 0, 0)),
                        lintText("White", {100, 80}, Color::rgba(1, 1, 1))});
    const CanvasViewState view;
    RenderCaches caches;
    const PainterSet painters = PainterSet::builtIn();
    CanvasRenderer renderer(doc, view, caches, painters);
    // The canvas refers to the document and to the renderer's painters, so both have to outlive
    // it. Replacing the annotations further down is seen through this same canvas.
    ReviewLint::LintCanvas canvas{doc, &renderer.belowForExport(), {}, {}};
    // Contrast is (1.0 + 0.05) / (0.0 + 0.05) = 21, the largest value the formula can give. Light
    // text is recommended because the background is dark.
    EXPECT_EQ(ReviewLint::debugContrastAt(canvas, 1),
              (json{{"ok", true},
                    {"bgLum", 0.0},
                    {"textLum", 1.0},
                    {"contrast", 21.0},
                    {"readable", true},
                    {"recommend", "明るい文字(白系)"}}));
    // The document holds annotations 0 and 1, so 2 is the first index past the end. It and -1 give
    // an error reply, not a read outside the list.
    EXPECT_EQ(ReviewLint::debugContrastAt(canvas, 2), (json{{"ok", false}, {"error", "bad index"}}));
    EXPECT_EQ(ReviewLint::debugContrastAt(canvas, -1)["error"], "bad index");
    // The real backdrop under the text is the black plate: one flat luminance.
    const auto stats = ReviewLint::backdropStats(canvas, 1, {100, 80, 100, 40});
    ASSERT_TRUE(stats);
    EXPECT_NEAR(stats->lum, 0, 1e-9);
    EXPECT_NEAR(stats->variance, 0, 1e-9);
    // Below annotation 0 lies the white capture; a region of 2 points is too small.
    EXPECT_NEAR(ReviewLint::backdropStats(canvas, 0, {100, 80, 100, 40})->lum, 1, 1e-9);
    EXPECT_FALSE(ReviewLint::backdropStats(canvas, 0, {100, 80, 2, 40}));
    // Black text on white paper: dark text recommended, unreadable grey flagged in the report.
    doc.setAnnotations({lintText("Grey", {100, 80}, Color::rgba(0.8, 0.8, 0.8))});
    const json report = ReviewLint::debugLayoutReport(canvas);
    EXPECT_EQ(report["elements"][0]["readable"], false);
    // The grey counts with its plain component value: (1.0 + 0.05) / (0.8 + 0.05) = 1.235, shown
    // as 1.24.
    EXPECT_EQ(report["notes"][0],
              "text#0 コントラスト低め(contrast 1.24): 「Grey」意図的な低コントラストならOK / "
              "読ませたいなら 濃い文字(黒系) へ");
}

TEST(ReviewLint, SampleStatsOfAStripedPicture) {
    QImage stripes(48, 32, QImage::Format_RGB32);
    // Black and white stripes two pixels wide cover half the picture each. The mean is 0.5, and as
    // every pixel is 0.5 away from it the variance is 0.5 * 0.5 = 0.25. The tolerance below leaves
    // room for sampling that does not split the stripes evenly.
    for (int x = 0; x < 48; ++x)
        for (int y = 0; y < 32; ++y)
            stripes.setPixel(x, y, (x / 2) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const auto s = ReviewLint::sampleStats(stripes);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->lum, 0.5, 0.02);
    EXPECT_NEAR(s->variance, 0.25, 0.02);
    // A null image gives an empty optional, so "not measurable" cannot be mistaken for a black
    // backdrop with luminance 0.
    EXPECT_FALSE(ReviewLint::sampleStats(QImage()));
}

TEST(ReviewLint, NumbersAndRatioAgreeWithAnIndependentWcagImplementation) {
    // Numbers are written with the fewest digits that read back to the same double, and a whole
    // number keeps its ".0". The sum 0.1 + 0.2 therefore shows its full tail and not "0.3".
    EXPECT_EQ(ReviewLint::lintNumber(3), "3.0");
    EXPECT_EQ(ReviewLint::lintNumber(2.47), "2.47");
    EXPECT_EQ(ReviewLint::lintNumber(0.1 + 0.2), "0.30000000000000004");
    // Debian's wcag-contrast-ratio computes luminances and their ratio; ours must give the same
    // ratio for those luminances.
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import json, wcag_contrast_ratio.contrast as c\n"
                        "pairs = [((1,1,1),(0,0,0)), ((0.2,0.4,0.6),(0.9,0.1,0.3)),"
                        " ((0.5,0.5,0.5),(0.5,0.5,0.5)), ((0,0,1),(1,1,0))]\n"
                        "print(json.dumps([[c._relative_luminance(*a), "
                        "c._relative_luminance(*b), c.rgb(a, b)] for a, b in pairs]))"});
    // This also returns false when the interpreter cannot be started. A missing module shows up as
    // a non-zero exit code instead, with Python's own message printed.
    ASSERT_TRUE(python.waitForFinished(10000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const json rows = json::parse(python.readAllStandardOutput().toStdString());
    ASSERT_EQ(rows.size(), 4u);
    // Each row holds two luminances and their expected ratio. The lighter colour comes first in
    // the white and black pair but second in the blue and yellow one, so the ratio must not depend
    // on the order of its arguments. The two equal greys give 1.
    for (const json &row : rows)
        EXPECT_NEAR(ReviewLint::contrastRatio(row[0], row[1]), row[2].get<double>(), 1e-12)
            << row.dump();
}

TEST(ReviewLint, LayoutReportOffCanvasAndOverlaps) {
    CanvasDocument doc = lintDocument({400, 200});
    // The first rect starts at x 500 on a canvas 400 wide, so all of it is outside. The other two
    // share the area from (50, 20) to (110, 60).
    doc.setAnnotations({Annotation(Tool::rect, {500, 10}, {600, 60}, Color::rgba(1, 0, 0)),
                        Annotation(Tool::rect, {10, 10}, {110, 60}, Color::rgba(1, 0, 0)),
                        Annotation(Tool::ellipse, {50, 20}, {150, 80}, Color::rgba(1, 0, 0))});
    ReviewLint::LintCanvas canvas{doc, nullptr, {}, {}};
    const json r = ReviewLint::debugLayoutReport(canvas);
    EXPECT_EQ(r["canvas"], (json{{"w", 400}, {"h", 200}}));
    EXPECT_EQ(r["count"], 3);
    EXPECT_EQ(r["elements"][0]["offCanvas"], 1.0);
    EXPECT_EQ(r["elements"][0]["tool"], "rect");
    EXPECT_EQ(r["elements"][1]["offCanvas"], 0.0);
    // Overlap is recorded on both partners, each naming the other's index.
    EXPECT_EQ(r["elements"][1]["overlaps"], json::array({2}));
    EXPECT_EQ(r["elements"][2]["overlaps"], json::array({1}));
    // Only the rect outside the canvas earns a note; the overlap is listed on its elements but not
    // commented on.
    ASSERT_EQ(r["notes"].size(), 1u);
    EXPECT_EQ(r["notes"][0],
              "#0(rect) が画面外に 100%: 意図的なはみ出し(ブリード)ならOK / 見せたいなら収める");
    EXPECT_TRUE(r["notesMeaning"].get<std::string>().starts_with("notes は検出した状態"));
}

TEST(ReviewLintAudit, CrossingsAndSkippedDashes) {
    // The polygon is closed and its edges (0, 0) to (10, 10) and (10, 0) to (0, 10) cross at (5,
    // 5). Neighbouring edges that merely share a corner do not count, which is why the plain
    // square gives 0.
    EXPECT_EQ(ReviewLint::selfCrossings({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}), 1);
    EXPECT_EQ(ReviewLint::selfCrossings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}), 0);
    Polygon zigzag;
    for (int i = 0; i < 3000; ++i)
        zigzag.push_back({double(i), double(i % 2 ? 10 : -10)});
    zigzag.push_back({1500, 20}); // the closing edge crosses everything...
    EXPECT_EQ(ReviewLint::selfCrossings({zigzag}), 0); // ...but 3000 edges are not counted

    CanvasDocument doc = lintDocument({400, 200});
    Annotation loop(Tool::curve, {50, 100}, {60, 100}, Color::rgba(1, 0, 0));
    // The outer control points swap sides, 300 before -200, so the curve runs over itself and its
    // outline has crossings to find.
    loop.points = {{50, 100}, {60, 100}, {300, -100}, {-200, -100}};
    loop.lineWidth = 12;
    Annotation dashed(Tool::line, {10, 10}, {200, 10}, Color::rgba(1, 0, 0));
    dashed.dashStyle = 1;
    Annotation dotted = dashed;
    dotted.dashStyle = 2;
    Annotation tapered = dashed;
    tapered.dashStyle = 3;
    doc.setAnnotations({loop, dashed, dotted, tapered,
                        Annotation(Tool::rect, {0, 0}, {5, 5}, Color::rgba(0, 0, 0))});
    const json r = ReviewLint::debugAudit(doc);
    // Five annotations give two rows: the curve and the line with dash style 3. Dash styles 1 and
    // 2 and the plain rect are left out. "index" is the position in the document, so the second
    // row says 3 and not 1.
    ASSERT_EQ(r.size(), 2u) << r.dump();
    EXPECT_EQ(r[0]["index"], 0);
    EXPECT_EQ(r[0]["tool"], "curve");
    EXPECT_GT(r[0]["selfX"].get<int>(), 0) << r[0].dump();
    EXPECT_EQ(r[1]["index"], 3);
    EXPECT_EQ(r[1]["ds"], 3);
    EXPECT_EQ(r[1]["selfX"], 0);
    EXPECT_GE(r[1]["outer"].get<int>(), 1);
    // A line has no entries in `points`, unlike the curve, so its count is 0.
    EXPECT_EQ(r[1]["pts"], 0);
}

TEST(ReviewLintAudit, ClearAllKeepsFootageAsOneStep) {
    CanvasDocument doc = lintDocument({400, 200});
    Annotation clip(Tool::object, {0, 0}, {100, 100}, Color::rgba(0, 0, 0));
    clip.videoObjectPath = "/tmp/clip.mp4";
    clip.videoSrcIn = 0;
    Annotation html = clip;
    // A copy of the clip that differs only in having an HTML source. That is enough for it not to
    // count as footage, although it still has a video path.
    html.htmlSource = "<p>";
    doc.setAnnotations({clip});
    doc.setSelection({0});
    json r = ReviewLint::debugClearAll(doc, true);
    EXPECT_EQ(r, (json{{"ok", true},
                       {"removed", 0},
                       {"annotations", 1},
                       {"keptFootage", 1},
                       {"note", "kept 1 footage clip(s) (the actual video). Pass all:true to "
                                "remove those too"}}));
    // Clearing records an undo step here even though no annotation was removed; the selection was
    // emptied all the same.
    EXPECT_EQ(doc.undoStack.size(), 1u);
    EXPECT_TRUE(doc.selection().empty());

    doc.setAnnotations({clip, html, Annotation(Tool::rect, {0, 0}, {5, 5}, Color())});
    // The card sits above all three annotations. Once one is left, the index has to drop to 1, or
    // it would point past the end of the list.
    doc.framing.cardLayerIndex = 3;
    r = ReviewLint::debugClearAll(doc, true);
    EXPECT_EQ(r["removed"], 2);
    EXPECT_EQ(doc.framing.cardLayerIndex, 1);
    // With the second argument false the footage goes too, and the reply has neither "keptFootage"
    // nor a note.
    r = ReviewLint::debugClearAll(doc, false);
    EXPECT_EQ(r, (json{{"ok", true}, {"removed", 1}, {"annotations", 0}}));
    // Three clears that had something to do give three steps; the setAnnotations calls in between
    // add none.
    EXPECT_EQ(doc.undoStack.size(), 3u);
    // Nothing to clear: no undo step.
    ReviewLint::debugClearAll(doc, false);
    EXPECT_EQ(doc.undoStack.size(), 3u);
    EXPECT_EQ(doc.framing.cardLayerIndex, 0);
}

TEST(ReviewLintAudit, SubjectBoxCountsRowsFromTheTopAndFailsInOrder) {
    const CanvasDocument doc = lintDocument({200, 100}); // 200 x 100 pixels
    ReviewLint::BackgroundRemovalHook hook;
    // Builds the picture a background remover would return: transparent everywhere but in the
    // subject's rectangle. An empty QRect fills nothing and so stands for a picture with no
    // subject.
    const auto cutOut = [](QSize size, QRect subject) {
        QImage cut(size, QImage::Format_ARGB32_Premultiplied);
        cut.fill(Qt::transparent);
        QPainter p(&cut);
        p.fillRect(subject, Qt::red);
        return cut;
    };
    // The subject in the top-left quadrant: a small y, as the document counts rows.
    hook.removeBackground = [&](const QImage &) {
        return std::optional<QImage>(cutOut({400, 200}, QRect(20, 10, 100, 40)));
    };
    // The cut-out is 400 x 200 pixels for a 200 x 100 document, so each value is halved: (20, 10,
    // 100, 40) becomes (10, 5, 50, 20). Counting rows from the bottom would give y 75 instead of
    // 5.
    EXPECT_EQ(ReviewLint::debugSubjectRect(doc, hook),
              (json{{"ok", true},
                    {"x", 10.0},
                    {"y", 5.0},
                    {"w", 50.0},
                    {"h", 20.0},
                    {"note", "人物(前景)のbbox。顔は概ね上部。ここを避けて文字を置くか、体の下部に意図的に重ねる。"}}));
    // The order of the checks matters. The 1 x 5 cut-out is completely filled, yet it is refused
    // for its size before anyone looks for a subject; the 8 x 8 one passes the size check and
    // fails because nothing in it is opaque.
    const struct {
        std::function<std::optional<QImage>(const QImage &)> cut;
        const char *error;
    } failures[] = {
        {[](const QImage &) { return std::optional<QImage>(); }, "前景検出できず"},
        {[&](const QImage &) { return std::optional<QImage>(cutOut({1, 5}, QRect(0, 0, 1, 5))); },
         "サイズ不正"},
        {[&](const QImage &) { return std::optional<QImage>(cutOut({8, 8}, QRect())); }, "前景なし"},
    };
    for (const auto &f : failures) {
        hook.removeBackground = f.cut;
        EXPECT_EQ(ReviewLint::debugSubjectRect(doc, hook),
                  (json{{"ok", false}, {"error", f.error}}));
    }
    // A hook without a function answers like one that found nothing, so the call works where no
    // background remover is installed.
    EXPECT_EQ(ReviewLint::debugSubjectRect(doc, {})["error"], "前景検出できず");

    hook.faceRects = [](const QImage &) { return std::vector<QRect>{QRect(40, 20, 30, 30)}; };
    // Document and image have the same scale here, so the face rectangle comes back with its
    // numbers unchanged.
    EXPECT_EQ(ReviewLint::debugFaceRect(doc, hook)["faces"],
              json::parse(R"([{"x": 40.0, "y": 20.0, "w": 30.0, "h": 30.0}])"));
    hook.faceRects = [](const QImage &) { return std::vector<QRect>{}; };
    EXPECT_EQ(ReviewLint::debugFaceRect(doc, hook),
              (json{{"ok", false}, {"faces", json::array()}, {"note", "顔を検出できず"}}));
}

// The layout report draws the backdrop once and measures every text's box from it; each text
// must read what it reads when measured alone (contrastAt draws the backdrop per text), on a
// plain capture with a gradient and on a framed card with a shadow, for boxes of several sizes,
// some reaching past the canvas.
TEST(ReviewLint, LayoutReportReadsEachTextsBackdropAsContrastAtDoes) {
    QImage ramp(600, 300, QImage::Format_ARGB32_Premultiplied);
    // Red rises from left to right, blue from top to bottom, and green jumps between 30 and 220
    // every 40 columns. Boxes in different places therefore see different luminances, and a box
    // read at the wrong offset does not agree by chance.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            ramp.setPixel(x, y, qRgb(x * 255 / 599, (x / 40) % 2 ? 220 : 30, y * 255 / 299));
    struct Layout {
        const char *name;
        bool framed;
    };
    for (const Layout layout : {Layout{"plain", false}, Layout{"framed", true}}) {
        SCOPED_TRACE(layout.name);
        CanvasDocument doc(CapturedImage{ramp, QSizeF(600, 300), false});
        doc.framing = test::bareFraming();
        if (layout.framed) {
            doc.framing = CanvasFraming();
            doc.framing.bgKind = BGKind::solid;
            doc.framing.bgColor = Color::rgba(0.9, 0.3, 0.1);
            doc.framing.bgPadding = 48;
        }
        std::vector<Annotation> list;
        // The third text starts near the bottom right corner and the fourth at x -40, so their
        // boxes reach past the capture.
        const QPointF at[] = {{10, 10}, {300, 140}, {560, 270}, {-40, 120}, {200, 20}};
        const double sizes[] = {12, 24, 48, 36, 96};
        for (int i = 0; i < 5; ++i) {
            Annotation a =
                lintText(QStringLiteral("Backdrop %1").arg(i), at[i], Color::rgba(1, 1, 1));
            a.fontSize = sizes[i];
            list.push_back(a);
        }
        // One text on a plate: its fill decides, not the backdrop.
        list.insert(list.begin(), plate({280, 120, 300, 120}, Color::rgba(0.1, 0.1, 0.1)));
        doc.setAnnotations(list);
        const CanvasViewState view;
        RenderCaches caches;
        const PainterSet painters = PainterSet::builtIn();
        CanvasRenderer renderer(doc, view, caches, painters);
        ReviewLint::LintCanvas canvas{doc, &renderer.belowForExport(), {}, {}};
        const json report = ReviewLint::debugLayoutReport(canvas);
        // Unrounded: the box read from the backdrop drawn once against the box drawn alone
        // (they differ by under 0.001 here: the edge pixels of the smaller drawings).
        QRectF area;
        // The union takes in the plate and the texts outside the canvas, so the single drawing
        // below covers every box that is read from it.
        for (const Annotation &a : list)
            area = area.united(AnnotationGeometry::annotationBounds(a));
        const auto once = AutoContrast::renderBackdrop(doc, &renderer.belowForExport(), area, 2.0);
        ASSERT_TRUE(once);
        for (const Annotation &a : list) {
            const QRectF box = AnnotationGeometry::annotationBounds(a);
            const auto alone = AutoContrast::bgLuminanceUnder(doc, box, &renderer.belowForExport());
            const auto shared = AutoContrast::bgLuminanceIn(*once, box);
            ASSERT_TRUE(alone && shared);
            EXPECT_NEAR(*shared, *alone, 0.002) << box.x() << ", " << box.y();
        }
        // The plate was inserted at the front, so the texts have indices 1 to 5 and the loop skips
        // 0. Element 2 is the text at (300, 140), the one that lies on the plate.
        for (std::size_t i = 1; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            const json alone = ReviewLint::debugContrastAt(canvas, std::int64_t(i));
            const json &element = report["elements"][i];
            // Reported values are rounded, so a tiny difference can still flip the last digit, a
            // step of 0.01. The contrast below is given a relative tolerance because on a dark
            // backdrop a small change in luminance moves the ratio much further.
            EXPECT_NEAR(element["bgLum"].get<double>(), alone["bgLum"].get<double>(), 0.011);
            EXPECT_NEAR(element["contrast"].get<double>(), alone["contrast"].get<double>(),
                        0.05 * alone["contrast"].get<double>());
            EXPECT_EQ(element["readable"], alone["readable"]);
        }
        EXPECT_EQ(report["elements"][2]["bgLum"], 0.1); // the plate's fill
    }
}
