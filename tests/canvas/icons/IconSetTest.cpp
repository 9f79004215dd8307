/*
 * Tests the icon sets from the parser up to the code that draws with them. IconSet::parse turns
 * JSON into named bodies, document writes colour and stroke width into a body, and image gives a
 * drawable object. Icons hands out the shared sets: the outline set, a small set that serves the
 * symbols until the outline set is loaded, and an emoji set that is downloaded and kept in a cache
 * file. These outlive a single test, so tests that depend on loading reset them first. Command
 * line tools supply the reference for drawing.
 */
#include "StubHttpServer.h"
#include "TestEnvironment.h"
#include "canvas/icons/CursorSet.h"
#include "canvas/icons/Icons.h"
#include "canvas/icons/SymbolNames.h"
#include "canvas/painters/IconLibrary.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"

#include <QColorSpace>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// A refused file gives a null pointer, so the result also tells whether the file was valid.
std::shared_ptr<IconSet> iconSetOf(const char *json) {
    return IconSet::parse(QByteArray(json));
}

TEST(IconSet, ParsesIconifyFilesAndRefusesOthers) {
    struct Case {
        const char *json;
        bool valid;
        int icons;
        double gridW;
    };
    // An entry without a body is left out, while an entry that is no object refuses the whole
    // file. A missing or non-numeric width falls back to 24 and does not refuse anything.
    const Case cases[] = {
        {R"({"icons": {"a": {"body": "<path d='M0 0'/>"}, "b": {"width": 3}}})", true, 1, 24},
        {R"({"width": 32, "height": 16, "icons": {}})", true, 0, 32},
        {R"({"width": "wide", "icons": {"a": {"body": "x"}}})", true, 1, 24},
        {R"({"icons": {"a": {"body": "x"}, "b": 7}})", false, 0, 0}, // not an object of objects
        {R"({"icons": []})", false, 0, 0},
        {R"({"prefix": "x"})", false, 0, 0},
        {R"([1, 2])", false, 0, 0},
        {"not json", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const auto set = iconSetOf(c.json);
        ASSERT_EQ(bool(set), c.valid);
        // The checks below would go through a null pointer for a refused file.
        if (!set)
            continue;
        EXPECT_EQ(set->names().size(), c.icons);
        EXPECT_EQ(set->gridW(), c.gridW);
    }
    // Names come out sorted whatever their order in the file. Taking the first few names or
    // stepping through them by index gives repeatable icons only because of this.
    const auto sorted = iconSetOf(R"({"icons": {"b": {"body": ""}, "a": {"body": ""}}})");
    EXPECT_EQ(sorted->names(), (QStringList{"a", "b"}));
}

TEST(IconSet, ColourAndStrokeWidthRewriteTheBody) {
    const auto set = iconSetOf(R"({"icons": {
        "attr": {"body": "<path stroke=\"currentColor\" stroke-width=\"1.5\" d=\"M1 1L20 20\"/>"},
        "styled": {"body": "<path style=\"stroke-width:1.5\" stroke=\"currentColor\" d=\"M1 1\"/>"}
    }})");
    ASSERT_TRUE(set);
    struct Case {
        const char *name;
        std::optional<QColor> color;
        std::optional<double> width;
        const char *mustHold;
        const char *mustLack;
    };
    // Only the stroke-width attribute is rewritten; the same property inside a style attribute
    // stays at 1.5. The last column catches unwanted changes: in the first case a # would mean
    // that a colour was written although none was asked for.
    const Case cases[] = {
        {"attr", std::nullopt, std::nullopt, "stroke=\"currentColor\"", "#"},
        {"attr", QColor(255, 0, 0), std::nullopt, "stroke=\"#FF0000\"", "currentColor"},
        {"attr", std::nullopt, 2.0, "stroke-width=\"2.0\"", "1.5"},
        {"attr", std::nullopt, 0.0, "stroke-width=\"1.5\"", "2.0"}, // 0 rewrites nothing
        {"styled", std::nullopt, 2.0, "stroke-width:1.5", "2.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mustHold);
        const QByteArray doc = set->document(c.name, c.color, c.width);
        EXPECT_TRUE(doc.contains(c.mustHold)) << doc.toStdString();
        EXPECT_FALSE(doc.contains(c.mustLack)) << doc.toStdString();
        EXPECT_TRUE(doc.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24.0\" "
                                   "height=\"24.0\" viewBox=\"0 0 24.0 24.0\">"));
    }
    EXPECT_EQ(set->image("missing"), nullptr);
}

TEST(IconSet, ColoursThatDifferOnlyInAlphaShareOneImage) {
    IconSet *outline = Icons::lucide();
    ASSERT_TRUE(outline);
    // Colours enter the document as six hex digits without alpha, so the first two blues give the
    // same text and can share one object. Opacity is applied later, when toImage draws. Blue 254
    // instead of 255 changes the text and so needs an image of its own.
    const auto a = outline->image("heart", QColor(0, 122, 255, 255), 2.0);
    const auto b = outline->image("heart", QColor(0, 122, 255, 40), 2.0);
    const auto c = outline->image("heart", QColor(0, 122, 254), 2.0);
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
}

TEST(IconSet, HexAndDecimalTexts) {
    EXPECT_EQ(svgHex(QColor::fromRgbF(1, 0.5, 0)), "#FF8000"); // 127.5 rounds away from zero
    // The alpha of 10 leaves no trace: 1, 2 and 171 become 01, 02 and AB, and the text ends there.
    // An invalid colour becomes black.
    EXPECT_EQ(svgHex(QColor(1, 2, 171, 10)), "#0102AB");
    EXPECT_EQ(svgHex(QColor()), "#000000");
    // Whole numbers keep one decimal place, and a fraction is written with no more digits than it
    // needs.
    EXPECT_EQ(shortestDecimal(2), "2.0");
    EXPECT_EQ(shortestDecimal(1.5), "1.5");
    EXPECT_EQ(shortestDecimal(0.1), "0.1");
    EXPECT_EQ(shortestDecimal(24), "24.0");
}

TEST(IconSet, ObjectSourcesFromTheirStoredValues) {
    // These numbers are what saved data holds, so renumbering a source would change what existing
    // data means. A value outside 0 to 3 gives no source rather than a default.
    const std::pair<std::int64_t, std::optional<ObjectSource>> cases[] = {
        {0, ObjectSource::cursor},   {1, ObjectSource::lucide}, {2, ObjectSource::emoji},
        {3, ObjectSource::sfSymbol}, {4, std::nullopt},         {-1, std::nullopt}};
    for (const auto &[raw, source] : cases)
        EXPECT_EQ(objectSourceFromRaw(raw), source) << raw;
}

TEST(IconSet, CursorsPickTheirOutlineIconByLabelThenKind) {
    IconSet *outline = Icons::lucide();
    ASSERT_TRUE(outline);
    const QColor red(Qt::red);
    struct Case {
        const char *id;
        std::int64_t kind;
        const char *icon; // nullptr: nothing is drawn
    };
    // A known label decides alone, even beside a kind that is out of range such as -4. An unknown
    // or empty label falls back to the kind, where 0 to 9 are valid: 7 gives move-vertical, while
    // 10 and -1 draw nothing.
    const Case cases[] = {
        {"十字", 9, "crosshair"},   {"十字", -4, "crosshair"}, {"unknown", 7, "move-vertical"},
        {"", 0, "mouse-pointer-2"}, {"unknown", 10, nullptr},  {"", -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.kind));
        const auto drawn = Icons::objectImage(ObjectSource::cursor, c.id, c.kind, red);
        if (!c.icon) {
            EXPECT_EQ(drawn, nullptr);
            continue;
        }
        // Pointers can be compared because the set returns the same object for the same icon,
        // colour and width.
        EXPECT_EQ(drawn.get(), outline->image(c.icon, red).get());
    }
    EXPECT_EQ(CursorSet::image(10), nullptr);
    EXPECT_EQ(CursorSet::image(-1), nullptr);
    // A cursor whose icon name is absent from the outline set would have nothing to draw.
    for (const auto &item : CursorSet::items())
        EXPECT_TRUE(outline->has(item.icon)) << item.icon;
}

// Our rendering of a body against librsvg's rendering of the same document.
TEST(IconSet, OutlineIconsDrawAsLibrsvgDrawsThem) {
    IconSet *outline = Icons::lucide();
    ASSERT_TRUE(outline);
    ASSERT_GE(outline->names().size(), 2000);
    const fs::path dir = test::tempHome() / "icon-compare";
    fs::create_directories(dir);
    const QColor color(0xD0, 0x30, 0x60);
    const int px = 96;
    int compared = 0;
    // Steps of 125 spread the samples over the sorted names. The twentieth is at index 19 * 125 =
    // 2375, so the count after the loop is reached only with at least 2376 names.
    for (int i = 0; i < outline->names().size() && compared < 20; i += 125, ++compared) {
        const QString name = outline->names()[i];
        SCOPED_TRACE(name.toStdString());
        const auto icon = outline->image(name, color, 2.0);
        ASSERT_TRUE(icon);
        const fs::path svg = dir / (name.toStdString() + ".svg");
        const fs::path ref = dir / (name.toStdString() + "-rsvg.png");
        const fs::path ours = dir / (name.toStdString() + "-ours.png");
        // The document already contains the colour and the stroke width, so both renderers start
        // from identical input and differ only in how they draw it.
        std::ofstream(svg, std::ios::binary) << icon->document().toStdString();
        ASSERT_EQ(
            QProcess::execute("rsvg-convert", {"-w", QString::number(px), "-h", QString::number(px),
                                               "-o", QString::fromStdString(ref.string()),
                                               QString::fromStdString(svg.string())}),
            0);
        ASSERT_TRUE(icon->toImage(QSize(px, px)).save(QString::fromStdString(ours.string())));
        QProcess compare;
        compare.start("compare", {"-metric", "RMSE", QString::fromStdString(ref.string()),
                                  QString::fromStdString(ours.string()), "null:"});
        // The exit code is not checked, because compare also returns non-zero when the images
        // merely differ. It prints the metric on standard error, which is read next.
        compare.waitForFinished(20000);
        // "1234.5 (0.0188)": the normalised error in brackets.
        const QString out = QString::fromUtf8(compare.readAllStandardError());
        // Takes the text between the brackets: "1234.5 (0.0188)" gives 0.0188. Empty output would
        // convert to 0 and pass the limit, hence the separate check that something was printed.
        const double rmse = out.section('(', 1).section(')', 0, 0).toDouble();
        EXPECT_LT(rmse, 0.04) << out.toStdString();
        EXPECT_GT(out.size(), 0);
    }
    EXPECT_EQ(compared, 20);
}

TEST(IconSet, TheCanvasDrawsOutlineIconsThroughTheSet) {
    const QImage viaCanvas = IconLibrary::lucide("star", QColor(20, 200, 40), 48, 2.0);
    const QImage viaSet =
        Icons::lucide()->image("star", QColor(20, 200, 40), 2.0)->toImage(QSize(48, 48));
    ASSERT_FALSE(viaCanvas.isNull());
    // Two QImages in different formats compare as unequal even with the same picture, so both are
    // brought to one format first.
    EXPECT_EQ(viaCanvas.convertToFormat(QImage::Format_ARGB32),
              viaSet.convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(IconLibrary::hasLucide("star"));
    // Names are looked up as they stand; one written like a path finds no icon.
    EXPECT_FALSE(IconLibrary::hasLucide("../star"));
}

TEST(IconSet, KeepsOnlyTheIconsAskedFor) {
    const char *json = R"({"width": 32, "icons": {"a": {"body": "<path d='M0 0'/>"},
        "b": {"body": "x"}, "c": {"body": "y"}, "d": {"width": 3}}})";
    struct Case {
        std::vector<std::string> wanted;
        QStringList kept;
    };
    const Case cases[] = {
        {{"a", "c"}, {"a", "c"}},
        {{"d", "z"}, {}}, // no body, and not in the file
        {{}, {}},
    };
    for (const Case &c : cases) {
        // The parser asks this function about icon names and keeps those it accepts, which lets a
        // caller hold a few icons out of a large file.
        const auto set = IconSet::parse(QByteArray(json), [&c](std::string_view name) {
            return std::find(c.wanted.begin(), c.wanted.end(), name) != c.wanted.end();
        });
        // Keeping no icon at all is still a valid result: the set exists, is empty and has the
        // file's grid width of 32.
        ASSERT_TRUE(set);
        EXPECT_EQ(set->names(), c.kept);
        EXPECT_EQ(set->gridW(), 32);
    }
    // A file that is no icon set stays refused, whatever is asked for.
    EXPECT_FALSE(IconSet::parse(QByteArray(R"({"icons": {"a": {"body": "x"}, "b": 7}})"),
                                [](std::string_view name) { return name == "a"; }));
}

// The tray and the HUD draw symbols at every start: they must not make the program hold the
// whole outline set, and must draw exactly what the whole set draws.
TEST(IconSet, SymbolsDrawFromTheirOwnFewIconsUntilTheWholeSetIsLoaded) {
    // An earlier test may have loaded the outline set, in which case the symbols would be served
    // from it and the check further down would fail.
    Icons::resetLucideForTesting();
    const QColor tint(255, 255, 255, 235);
    std::map<QString, QImage> few;
    const QStringList symbols = Icons::symbolNames();
    for (const QString &symbol : symbols) {
        const QImage image = IconLibrary::symbolImage(symbol, tint, 44);
        EXPECT_FALSE(image.isNull()) << symbol.toStdString();
        few[symbol] = image;
    }
    ASSERT_GT(few.size(), 100u);
    EXPECT_TRUE(Icons::objectImage(ObjectSource::sfSymbol, symbols.front(), 0, QColor(Qt::red)));
    // This query only looks and does not load. It has to come after all the symbols are drawn and
    // before Icons::lucide() is called, which loads the set.
    EXPECT_EQ(Icons::lucideIfLoaded(), nullptr) << "a symbol loaded the whole outline set";
    ASSERT_TRUE(Icons::symbolIcons());
    const qsizetype fewIcons = Icons::symbolIcons()->names().size();
    // Several symbols may share one outline icon, so there can be fewer icons than symbols but not
    // more.
    EXPECT_LE(fewIcons, qsizetype(few.size()));

    IconSet *all = Icons::lucide();
    ASSERT_TRUE(all);
    EXPECT_GT(all->names().size(), 5 * fewIcons);
    EXPECT_EQ(Icons::symbolIcons(), all) << "once loaded, the whole set serves the symbols too";
    for (const auto &[symbol, image] : few) {
        const auto name = Icons::lucideForSymbol(symbol);
        ASSERT_TRUE(name);
        // The image ignores the tint's alpha, so it is passed separately as the opacity, 235 / 255
        // or about 0.92. Without it the outline set's picture would come out opaque and differ
        // from the symbol drawn above.
        const QImage whole = all->image(*name, tint)->toImage(QSize(44, 44), tint.alphaF());
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  whole.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << symbol.toStdString();
    }
}

// Gives each test its own local server and a clean start for the emoji set. A loaded set can come
// from memory, from the cache file or from the server; the first two have to be cleared before a
// test can expect a request.
class EmojiSetDownload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        Icons::overrideEmojiURL(server.url("/json/fluent-emoji-flat.json"));
        Icons::resetEmojiForTesting();
        std::error_code ec;
        // The error_code form is used because the file is usually absent, and that must not throw.
        fs::remove(cacheFile(), ec);
    }
    void TearDown() override {
        // The address and the loaded set are shared by the process, so both are cleared to keep
        // the stub's address and icons out of later tests.
        Icons::overrideEmojiURL("");
        Icons::resetEmojiForTesting();
    }
    // Has to name the same path that the program itself uses, or the tests would delete and look
    // for the wrong file.
    static fs::path cacheFile() {
        return Folders::cacheFolder() / "icons" / "fluent-emoji-flat.json";
    }
    // Counts the requests the server has seen since this test began, which is how the tests tell a
    // download from a cached answer.
    std::size_t gets() { return server.requests("/json/fluent-emoji-flat.json").size(); }
    test::StubHttpServer server;
};

TEST_F(EmojiSetDownload, AValidSetIsCachedAndServesTheNextLaunch) {
    std::string json = R"({"prefix":"fluent-emoji-flat","width":32,"height":32,"icons":{)";
    for (int i = 0; i < 40; ++i)
        json += (i ? "," : "") + std::string("\"e") + std::to_string(i) +
                R"(":{"body":"<circle cx=\"16\" cy=\"16\" r=\"12\" fill=\"#FFB02E\"/>"})";
    json += "}}";
    const fs::path served = test::tempHome() / "served-emoji.json";
    std::ofstream(served) << json;
    server.configure({{"files", {{"/json/fluent-emoji-flat.json", served.string()}}}});

    // The download is finished when this call returns, so the set and its cache file can be
    // checked at once.
    IconSet *set = Icons::emoji();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->names().size(), 40);
    EXPECT_EQ(set->gridW(), 32);
    EXPECT_TRUE(fs::exists(cacheFile()));
    const auto image = Icons::objectImage(ObjectSource::emoji, "e3", 0, QColor(Qt::blue));
    ASSERT_TRUE(image);
    // On a 32 unit grid drawn at 32 pixels one unit is one pixel, so (16, 16) is the centre of the
    // circle with radius 12. The blue passed in must not show there.
    EXPECT_EQ(image->toImage(QSize(32, 32)).pixelColor(16, 16), QColor(0xFF, 0xB0, 0x2E))
        << "emoji keep their own colours";

    // Forgets the set in memory but leaves the cache file. The count staying at 1 shows that the
    // second set came from disk.
    Icons::resetEmojiForTesting(); // a relaunch
    EXPECT_TRUE(Icons::emoji());
    EXPECT_EQ(gets(), 1u);
}

// No built-in address: the set is fetched only from where the user's setting points, and only
// when that is an http or https address.
TEST_F(EmojiSetDownload, OnlyTheAddressSettingStartsADownload) {
    const fs::path served = test::tempHome() / "served-emoji-setting.json";
    // The 1200 blanks make this reply longer than the 1000 byte one that the test below expects to
    // be refused.
    std::ofstream(served) << R"({"prefix":"p","width":32,"height":32,"icons":{"a":{"body":")"
                          << std::string(1200, ' ') << R"("}}})";
    server.configure({{"files", {{"/json/fluent-emoji-flat.json", served.string()}}}});
    // Clears the override made in SetUp, which would otherwise take the place of the setting under
    // test.
    Icons::overrideEmojiURL("");
    struct Case {
        std::optional<std::string> setting;
        std::size_t getsAfter;
    };
    const std::string url = server.url("/json/fluent-emoji-flat.json");
    // The counts are running totals. The first three settings start no request, so the total stays
    // 0; the address with blanks around it is trimmed and brings it to 1, the plain one to 2.
    const Case cases[] = {
        {std::nullopt, 0}, {"", 0}, {"file:///etc/passwd", 0}, {"  " + url + " ", 1}, {url, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting.value_or("(absent)"));
        if (c.setting)
            Defaults::standard().setString("emojiSetAddress", *c.setting);
        else
            Defaults::standard().remove("emojiSetAddress");
        // Both the remembered result and the cache file have to go in each round, otherwise the
        // last case would be answered without a second request.
        Icons::resetEmojiForTesting();
        std::error_code ec;
        fs::remove(cacheFile(), ec);
        const std::size_t before = gets();
        IconSet *set = Icons::emoji();
        EXPECT_EQ(gets(), c.getsAfter);
        if (gets() == before) {
            EXPECT_FALSE(set) << "no download, no emoji";
        }
    }
    // TearDown does not touch this setting, so it is removed here to keep it from reaching other
    // tests.
    Defaults::standard().remove("emojiSetAddress");
}

TEST_F(EmojiSetDownload, APageThatIsNoIconSetIsNotCached) {
    struct Case {
        const char *name;
        nlohmann::json config;
    };
    // One reply is long but holds no icon set, one fails by its status and one is short. If such a
    // reply were written to the cache file, later starts could read it instead of downloading
    // again.
    const Case cases[] = {
        {"captive portal page", {{"sizes", {{"/json/fluent-emoji-flat.json", 5000}}}}},
        {"server error", {{"routes", {{"/json/fluent-emoji-flat.json", {{"status", 503}}}}}}},
        {"tiny body", {{"sizes", {{"/json/fluent-emoji-flat.json", 1000}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.configure(c.config);
        Icons::resetEmojiForTesting();
        const std::size_t before = gets();
        EXPECT_EQ(Icons::emoji(), nullptr);
        EXPECT_FALSE(fs::exists(cacheFile()));
        // A failure is remembered like a success: the second call answers null without another
        // request, so the count rises by one and not by two.
        EXPECT_EQ(Icons::emoji(), nullptr) << "resolved once per run";
        EXPECT_EQ(gets(), before + 1);
    }
    // An empty cache file from elsewhere: downloaded again.
    std::ofstream(cacheFile()) << "";
    // Needed because the failure from the last case is still remembered and would be returned
    // without looking at the file.
    Icons::resetEmojiForTesting();
    const std::size_t before = gets();
    // The result is not checked: the server still gives the last case's reply, so the request
    // count alone shows that the empty file was not accepted.
    Icons::emoji();
    EXPECT_EQ(gets(), before + 1);
}

} // namespace
} // namespace pictavo
