/*
 * Pins the text forms and hashes of annotation lists, so that a change to either shows up as a
 * failing test. Annotations are turned into a scene text, the text into 16 hex digits, and a
 * Python script hashes the same bytes a second time as an independent check. The full hash goes
 * the same way over the list's JSON text and so also sees properties the scene text leaves out.
 * Checks that need Python come last in their tests, since a skip ends the test where python3 is
 * not installed. Random inputs use fixed seeds, so each run sees the same bytes.
 */
#include "canvas/automation/SceneStateHash.h"
#include "canvas/CanvasView.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace pictavo {
namespace scene_hash_test {

using json = nlohmann::json;

// Taken from the source path, so with an absolute __FILE__ the script and the fixtures are found
// whatever the working directory of the test run.
const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();

// Hashes of the byte strings through the plain Python transcription of the hash loop.
std::vector<std::string> pythonHashes(const std::vector<std::string> &inputs) {
    // One process serves all inputs: a line of hex goes in for each and a line with its hash is
    // expected back, in the same order. The checks in here are EXPECTs because ASSERT needs a
    // function that returns void, so after a failure the result can be short. Callers compare its
    // size with their input before they index it.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QString::fromStdString((here / "scene_hash_reference.py").string())});
    // Hex keeps newlines, zero bytes and invalid UTF-8 inside an input from breaking the
    // one-line-per-input form.
    std::string lines;
    for (const std::string &in : inputs)
        lines += QByteArray::fromStdString(in).toHex().toStdString() + "\n";
    python.write(lines.data(), qint64(lines.size()));
    // Marks the end of the input. A script reading until end of file would otherwise keep waiting
    // and the wait below would run into its 20 seconds.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Splitting after the final newline yields one empty piece, which must not count as a hash.
    std::vector<std::string> out;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            out.push_back(line.toStdString());
    return out;
}

// Starts at whole coordinates, which leaves the small moves in the resolution test room within one
// step.
Annotation plainRect() {
    Annotation a(Tool::rect, QPointF(10, 20), QPointF(110, 70), Color::rgba(1, 0, 0));
    a.fillColor = Color::rgba(0, 0.5, 1, 0.25);
    return a;
}

TEST(SceneStateHash, HashLoopMatchesAPlainTranscriptionOverRandomBytes) {
    EXPECT_EQ(SceneStateHash::hashText(""), "14650fb0739d0383");
    EXPECT_EQ(CanvasView::sceneStateHash({}), "14650fb0739d0383");
    // The standard fixes the output of mt19937 for a given seed, but not that of its
    // distributions, hence the plain % and & below: the inputs are the same with each standard
    // library.
    std::mt19937 random(124);
    std::vector<std::string> inputs;
    for (int i = 0; i < 20; ++i) {
        // The first input has 0 to 199 bytes, the others 1 to 200.
        std::string bytes(random() % 200 + (i == 0 ? 0 : 1), '\0');
        // Covers bytes above 127 too, where a loop reading signed chars would part from one
        // reading unsigned bytes.
        for (char &c : bytes)
            c = char(random() & 0xFF);
        inputs.push_back(bytes);
    }
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const auto expected = pythonHashes(inputs);
    ASSERT_EQ(expected.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(SceneStateHash::hashText(inputs[i]), expected[i]) << "input " << i;
}

TEST(SceneStateHash, NumberFormsAreFrozen) {
    // The fewest digits that read back as the same double, with ".0" kept on whole numbers.
    // Exponents start below 1e-4 and at 1e16 and have at least two digits: 9.99e-5 gives
    // "9.99e-05", while 5e15 is still written out.
    const std::pair<double, const char *> decimals[] = {
        {0.4, "0.4"},          {0, "0.0"},
        {-0.8, "-0.8"},        {1, "1.0"},
        {-3, "-3.0"},          {0.1 + 0.2, "0.30000000000000004"},
        {1e-4, "0.0001"},      {9.99e-5, "9.99e-05"},
        {1e-5, "1e-05"},       {5e15, "5000000000000000.0"},
        {1e16, "1e+16"},       {-2.5e20, "-2.5e+20"},
        {std::nan(""), "nan"}, {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    for (const auto &[v, text] : decimals)
        EXPECT_EQ(SceneStateHash::shortestDecimal(v), text) << v;
    struct Whole {
        double v, k;
        const char *text;
    };
    // The product is cut toward zero, not rounded: 2.99 x 10 = 29.9 gives 29, and -0.05 x 10 =
    // -0.5 gives "0" without a sign. Finite values too large for 64 bits stop at the integer
    // limits, even where the product itself becomes infinite, so whether a value is infinite has
    // to be decided on v and not on the product.
    const Whole wholes[] = {
        {-0.05, 10, "0"},
        {2.99, 10, "29"},
        {-2.99, 10, "-29"},
        {0.4, 1000, "400"},
        {1e300, 10, "9223372036854775807"},
        {-1e300, 10, "-9223372036854775808"},
        {1e308, 10, "9223372036854775807"}, // the product overflows to infinity
        {std::nan(""), 10, "nan"},
        {INFINITY, 10, "inf"},
        {-INFINITY, 100, "-inf"},
    };
    for (const Whole &w : wholes)
        EXPECT_EQ(SceneStateHash::scaledWhole(w.v, w.k), w.text) << w.v << " x " << w.k;
}

// The golden vectors pin the text and hash of stored scenes: they are a document format, and a
// change here makes every stored group regenerate its HTML.
TEST(SceneStateHash, GoldenScenesKeepTheirTextAndHash) {
    QFile file(QString::fromStdString((here / "../../fixtures/html/scene-hash.json").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const json golden = json::parse(file.readAll().toStdString());
    // An empty array would let the loops below run zero times and the test pass without checking a
    // scene.
    ASSERT_TRUE(golden.is_array() && !golden.empty());
    std::vector<std::string> texts;
    for (const json &c : golden) {
        // The scenes come in through the document's own JSON reader, so a changed default or
        // conversion there can fail this test as well.
        const auto list = Annotation::listFromJsonText(c.at("annotations").dump());
        const std::string text = c.at("text").get<std::string>();
        EXPECT_EQ(SceneStateHash::sceneText(list), text) << c.at("name");
        EXPECT_EQ(SceneStateHash::sceneStateHash(list), c.at("hash").get<std::string>())
            << c.at("name");
        texts.push_back(text);
    }
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // Ties each stored hash to its stored text without the C++ loop: a fixture with a text edited
    // by hand but an old hash fails here.
    const auto hashes = pythonHashes(texts);
    ASSERT_EQ(hashes.size(), golden.size());
    for (std::size_t i = 0; i < hashes.size(); ++i)
        EXPECT_EQ(golden[i].at("hash").get<std::string>(), hashes[i]) << golden[i].at("name");
}

TEST(SceneStateHash, ResolutionAndWhatTheSceneHashLeavesOut) {
    const Annotation base = plainRect();
    const std::string hash = SceneStateHash::sceneStateHash({base});
    const std::string full = SceneStateHash::fullStateHash({base});
    Annotation nudged = base;
    // At a factor of 10, as in scaledWhole, 10.05 gives 100.5 and is cut to 100, the same as 10.
    // The 0.2 further down gets past that step and must change the hash.
    nudged.start.rx() += 0.05;
    EXPECT_EQ(SceneStateHash::sceneStateHash({nudged}), hash);
    Annotation moved = base;
    moved.start.rx() += 0.2;
    EXPECT_NE(SceneStateHash::sceneStateHash({moved}), hash);
    // Properties outside the scene text change the full hash only.
    Annotation locked = base;
    locked.locked = true;
    EXPECT_EQ(SceneStateHash::sceneStateHash({locked}), hash);
    EXPECT_NE(SceneStateHash::fullStateHash({locked}), full);
    Annotation blurred = base;
    blurred.fillBlur = 4;
    EXPECT_EQ(SceneStateHash::sceneStateHash({blurred}), hash);
    EXPECT_NE(SceneStateHash::fullStateHash({blurred}), full);
    // The full hash is of the state alone: equal lists hash equally, also through the facade.
    EXPECT_EQ(CanvasView::fullStateHash({base}), full);
    // Order counts.
    EXPECT_NE(SceneStateHash::sceneStateHash({base, moved}),
              SceneStateHash::sceneStateHash({moved, base}));
}

TEST(SceneStateHash, KeyframeParamsAreWrittenInAscendingKeyOrder) {
    Annotation a = plainRect();
    AnimKeyframe k = a.makeKeyframe(1.5, 1);
    // Drops whatever makeKeyframe filled in, so the text holds just the three parameters set here,
    // inserted out of order on purpose.
    k.params.clear();
    k.params["lineWidth"] = 2.5;
    k.params["fontSize"] = 12.34;
    k.params["blurPixelScale"] = -1;
    k.easeCP = std::vector<double>{0.42, 0, 0.58, 1};
    a.animKeys = {k};
    const std::string text = SceneStateHash::sceneText({a});
    // Easing values are scaled by 1000 and parameters by 10: 0.42 becomes 420, and 12.34 becomes
    // 123.4, cut to 123. The closing ';' in the pattern makes sure nothing follows lineWidth.
    EXPECT_NE(text.find(",0,[420, 0, 580, 1000],blurPixelScale=-10,fontSize=123,lineWidth=25;"),
              std::string::npos)
        << text;
    // A keyframe without easing keeps its place in the text as empty brackets.
    k.easeCP.reset();
    a.animKeys = {k};
    EXPECT_NE(SceneStateHash::sceneText({a}).find(",0,[],blurPixelScale"), std::string::npos);
}

TEST(SceneStateHash, DifferentRunListsNeverShareAText) {
    // Each variant differs from this one in a single field. Zero and false must stay distinct from
    // unset, and a colour with an explicit alpha of 1 from one with three components.
    TextStyleRun plain{3, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    TextStyleRun sized = plain;
    sized.fontSize = 0;
    TextStyleRun weighted = plain;
    weighted.weight = 0;
    TextStyleRun italic = plain;
    italic.italic = false;
    TextStyleRun red = plain;
    red.color = std::vector<double>{1, 0, 0, 1};
    TextStyleRun red3 = plain;
    red3.color = std::vector<double>{1, 0, 0};
    const std::vector<std::vector<TextStyleRun>> lists = {
        {}, {plain}, {sized}, {weighted}, {italic}, {red}, {red3}, {plain, plain}, {plain, red}};
    // Equal texts collapse in the set, so its size matches the number of lists only if no two
    // share a text.
    std::set<std::string> texts;
    for (const auto &runs : lists) {
        Annotation a(Tool::text, QPointF(1, 2), QPointF(1, 2), Color());
        a.text = "abcdef";
        a.textRuns = runs;
        texts.insert(SceneStateHash::sceneText({a}));
    }
    EXPECT_EQ(texts.size(), lists.size());
    Annotation a(Tool::text, QPointF(1, 2), QPointF(1, 2), Color());
    a.textRuns = {red, sized};
    // An unset field is written as "-" and a set one in its decimal form, so a font size of 0
    // reads "0.0".
    EXPECT_NE(SceneStateHash::sceneText({a}).find("|[3:-:[1.0,0.0,0.0,1.0]:-:-, 3:0.0:-:-:-]|"),
              std::string::npos);
}

// The annotations of the golden scenes, then a picture object and a text whose characters the
// JSON coding escapes.
std::vector<Annotation> fullHashFixture() {
    // The fixed hashes in the test below depend on each annotation built here and on the golden
    // file: a scene added there moves the hash of the whole list, but not that of the last two
    // entries.
    QFile file(QString::fromStdString((here / "../../fixtures/html/scene-hash.json").string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<Annotation> list;
    for (const json &c : json::parse(file.readAll().toStdString()))
        for (Annotation &a : Annotation::listFromJsonText(c.at("annotations").dump()))
            list.push_back(std::move(a));
    Annotation picture(Tool::object, QPointF(5, 6), QPointF(305, 206), Color::rgba(0, 0, 0));
    // The buffer starts with undefined contents, so the loop has to write each byte before it can
    // go into a fixed hash.
    QByteArray bytes(100003, Qt::Uninitialized);
    std::mt19937 random(2026);
    for (char &c : bytes)
        c = char(random() & 0xFF);
    picture.imagePNG = bytes;
    list.push_back(picture);
    Annotation text(Tool::text, QPointF(1, 2), QPointF(1, 2), Color::rgba(0.1, 0.2, 0.3));
    // The space after \x01 is needed: a hex escape takes in all hex digits that follow, and c, a
    // and f are such digits.
    text.text =
        QString::fromUtf8("Quote \" back\\slash\ttab\nline \x01 caf\xc3\xa9 \xf0\x9f\x8e\x9e <b>");
    text.fontFamily = QStringLiteral("Evil\"<b>';x");
    list.push_back(text);
    return list;
}

// The full hash is compared with values taken earlier (the nested editor's close check): its
// value for a given state must not move when the way it is computed does.
TEST(SceneStateHash, FullHashKeepsItsValues) {
    // More than three entries means that golden scenes were really loaded, beyond the picture and
    // the text added at the end.
    const std::vector<Annotation> list = fullHashFixture();
    ASSERT_GT(list.size(), 3u);
    EXPECT_EQ(SceneStateHash::fullStateHash({}), "9b8a3e00c63ea86f");
    EXPECT_EQ(SceneStateHash::fullStateHash(list), "360470208c9bec88");
    EXPECT_EQ(SceneStateHash::fullStateHash({list.end() - 2, list.end()}), "61a05e7ff71dfb31");
    // A list that fails part way leaves nothing behind for the next.
    Annotation unencodable = list.back();
    unencodable.fontSize = std::nan("");
    // The valid picture comes before the failing text, so there is encoded output that could leak
    // into the next call.
    EXPECT_EQ(SceneStateHash::fullStateHash({list[list.size() - 2], unencodable}).size(), 36u);
    EXPECT_EQ(SceneStateHash::fullStateHash(list), "360470208c9bec88");
    // H over the document's own text of the list, through the plain transcription of the loop.
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const auto hashes = pythonHashes({Annotation::listToJsonText(list)});
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(SceneStateHash::fullStateHash(list), hashes[0]);
}

TEST(SceneStateHash, FullHashOfAnUnencodableListIsFreshEveryTime) {
    // JSON has no form for NaN, so this list cannot be encoded. Each call then returns a new
    // value, and such a state compares as changed even with itself instead of passing for
    // unchanged.
    Annotation a = plainRect();
    a.lineWidth = std::nan("");
    const std::string first = SceneStateHash::fullStateHash({a});
    const std::string second = SceneStateHash::fullStateHash({a});
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), 36u) << first; // a UUID
    // The scene hash still has a fixed text for it.
    EXPECT_NE(SceneStateHash::sceneText({a}).find("|nan|"), std::string::npos);
}

TEST(SceneStateHash, CssEasing) {
    using CP = std::optional<std::vector<double>>;
    // Names must match exactly, including case and spaces, and "linear" gives no control points,
    // just like an unknown name. For cubic-bezier the last character is cut off, whatever it is,
    // and the rest split at commas. Pieces that are not finite numbers are dropped, and four must
    // remain: "0.1, x, 0.7, 1.0, 0.1" still has four, while 1e400 overflows and leaves three.
    const std::pair<const char *, CP> cases[] = {
        {"linear", std::nullopt},
        {"ease", CP({0.25, 0.1, 0.25, 1})},
        {"ease-in", CP({0.42, 0, 1, 1})},
        {"ease-out", CP({0, 0, 0.58, 1})},
        {"ease-in-out", CP({0.42, 0, 0.58, 1})},
        {"Ease", std::nullopt},
        {" ease", std::nullopt},
        {"ease ", std::nullopt},
        {"steps(4, end)", std::nullopt},
        {"", std::nullopt},
        {"cubic-bezier(0.1, 0.7, 1.0, 0.1)", CP({0.1, 0.7, 1, 0.1})},
        {"cubic-bezier(0.1,0.7,1.0)", std::nullopt},
        {"cubic-bezier(0.1, x, 0.7, 1.0, 0.1)", CP({0.1, 0.7, 1, 0.1})},
        {"cubic-bezier(0.1, 0.7, 1.0, 0.15", CP({0.1, 0.7, 1, 0.1})},
        {"cubic-bezier(,0.1,,0.2,0.3,+0.4)", CP({0.1, 0.2, 0.3, 0.4})},
        {"cubic-bezier(nan, 0.1, 0.2, 0.3, 0.4)", CP({0.1, 0.2, 0.3, 0.4})},
        {"cubic-bezier(1e400, 0.1, 0.2, 0.3)", std::nullopt},
        {"cubic-bezier(", std::nullopt},
        {"cubic-bezier(0.1, 0.2, 0.3, 0.4 )", CP({0.1, 0.2, 0.3, 0.4})},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(CanvasView::easeCP(QString::fromUtf8(text)), expected) << text;
}

} // namespace scene_hash_test
} // namespace pictavo
