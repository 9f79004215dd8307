// The HTML written for converted groups, read by programs that share none of our code: libxml2's
// HTML parser, and Debian's headless Chromium rendering it beside the canvas's own render of the
// same annotations.
#include "../CanvasTestSupport.h"
#include "LookGrab.h"
#include "canvas/CanvasView.h"
#include "canvas/automation/HTMLSceneApply.h"
#include "canvas/automation/NativeToHTML.h"
#include "canvas/render/FlattenedRender.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pictavo {
namespace html_scene_chromium_test {

using json = nlohmann::json;

// Canvas, page band and comparison images share this size, so a pixel at (col, row) means the same
// spot in the canvas's render and in the browser's.
constexpr int pageW = 240, pageH = 160;

struct ProgramResult {
    // Stays -1 when the program did not end by itself within the limit, so a check against 0 fails
    // for a timeout as it does for an error code.
    int exitCode = -1;
    QByteArray out, err;
};

// Blocks until the program ends or the limit passes, then hands back both output streams whole. It
// asserts nothing itself; callers check exitCode and print err as the failure message.
ProgramResult runProgramFor(const QString &program, const QStringList &args,
                            int timeoutMs = 120000) {
    QProcess p;
    p.start(program, args);
    ProgramResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed process to be gone, because a QProcess destroyed while its child
        // still runs complains and has to end it itself.
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    // After a crash QProcess's exit code means nothing, so it is replaced by -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Replaces any earlier content and reports a short write as failure. The file closes when f goes
// out of scope, so the text is out of Qt's buffer before another program opens the path.
bool write(const QString &path, const std::string &text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// The switches both browser runs share. A scale factor of 1 maps one CSS pixel to one image pixel,
// and hidden scrollbars take no room from the picture. The profile lives in the test's own folder,
// so the user's browser settings play no part and nothing is left behind in them.
QStringList chromiumArgs(const QTemporaryDir &dir) {
    return {"--headless",
            "--no-sandbox",
            "--disable-gpu",
            "--hide-scrollbars",
            "--force-device-scale-factor=1",
            "--user-data-dir=" + dir.filePath("profile")};
}

// Peak signal-to-noise ratio of the two images' colours over white, in dB.
double psnr(const QImage &a, const QImage &b) {
    // Paints an image at the top left of a white page of fixed size. Transparent parts turn white,
    // a smaller image is padded with white and a larger one cropped, so the pixel loop below stays
    // in range for both. The temporary painter ends with its statement, before the image is
    // returned.
    const auto flat = [](const QImage &image) {
        QImage out(pageW, pageH, QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter(&out).drawImage(0, 0, image);
        return out;
    };
    const QImage x = flat(a), y = flat(b);
    double sum = 0;
    for (int row = 0; row < pageH; ++row)
        for (int col = 0; col < pageW; ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            // The shifts pick blue, green and red out of a QRgb; alpha, at shift 24, is left out.
            for (const int shift : {0, 8, 16}) {
                const double d = double((p >> shift) & 0xFF) - double((q >> shift) & 0xFF);
                sum += d * d;
            }
        }
    // The mean runs over three channels of 240 x 160 pixels, 115200 samples. A mean squared error
    // of 65, about 8 levels off per channel, gives 10 * log10(65025 / 65), or 30 dB.
    const double mse = sum / (3.0 * pageW * pageH);
    // Identical images would divide by zero, so they score a fixed 99.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// ImageMagick's trimmed ink box "WxH+X+Y" of a picture on white.
std::string inkBox(const QString &path) {
    // The 10% fuzz counts nearly white pixels as background, so the faintest antialiasing at a
    // glyph's edge does not widen the box.
    const ProgramResult r = runProgramFor("convert", {path, "-background", "white", "-flatten",
                                                      "-fuzz", "10%", "-format", "%@", "info:"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out.trimmed().toStdString();
}

// Splits "80x20+12+34" into {80, 20, 12, 34}: width, height, left, top. Parsing stops at the first
// mismatch and the array starts at zero, so an empty string gives four zeros rather than stale
// values.
std::array<int, 4> boxNumbers(const std::string &box) {
    std::array<int, 4> n{};
    std::sscanf(box.c_str(), "%dx%d+%d+%d", &n[0], &n[1], &n[2], &n[3]);
    return n;
}

// Each test gets a fresh fixture and so its own temporary folder, where its pages, pictures and
// browser profile are written.
class HTMLSceneChromium : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a failed assertion here keeps the test body from running, but TearDown still
        // runs, which is why it checks the folder again.
        if (QStandardPaths::findExecutable("chromium").isEmpty())
            GTEST_SKIP() << "chromium is not installed (scripts/install-deps)";
        ASSERT_TRUE(dir.isValid());
    }

    // The pages and pictures, kept for a look when PICTAVO_GRAB_DIR names a folder (the
    // browser's profile stays behind).
    void TearDown() override {
        const QString keep = test::lookGrabFolder(QStringLiteral("HTMLSceneChromium"));
        if (keep.isEmpty() || !dir.isValid())
            return;
        const QDir from(dir.path());
        // The filter also matches the ".fragment.html" files. Just the folder's top level is
        // listed.
        for (const QString &name : from.entryList({"*.html", "*.png"}, QDir::Files)) {
            // QFile::copy refuses to overwrite, so without this removal the picture of an earlier
            // run would stay in place.
            QFile::remove(keep + QLatin1Char('/') + name);
            QFile::copy(from.filePath(name), keep + QLatin1Char('/') + name);
        }
        std::printf("renders kept in %s\n", qPrintable(keep));
    }

    // The scene's annotations on a white canvas, the canvas's render of them, and the HTML the
    // group regenerates to (the provenance dropped, so that nothing is handed back).
    struct Converted {
        QImage canvas;
        json reply;
    };
    Converted convert(const json &scene) {
        // The view is exactly one page in size, so its render can be laid over a browser band
        // without scaling.
        CanvasView view(CapturedImage::solidColor(Qt::white, QSizeF(pageW, pageH)));
        view.document().framing = test::bareFraming();
        const auto r = view.debugApplyHTMLScene(scene, QPointF(20, 20), 1, 0, -1, std::nullopt,
                                                "<p>origin</p>", false, false, std::nullopt);
        // EXPECT and not ASSERT, since gtest's fatal assertions work only in functions returning
        // void. A failed step is recorded and the function still returns a value.
        EXPECT_TRUE(r.applied()) << r.error.value_or("");
        // A copy: dropping the provenance here leaves the view's document as it was. With the
        // record still attached, an unchanged group could answer with the placeholder origin
        // passed above, and the comparison would say nothing about generated HTML.
        std::vector<Annotation> list = view.document().annotations();
        for (Annotation &a : list)
            a.htmlProvenanceData.reset();
        Converted out;
        // r.indices are positions in the annotation list, which the copy keeps, so they select the
        // same members there.
        out.reply = NativeToHTML::nativeToHTML(list, r.indices, 0);
        const auto image =
            FlattenedRender::exportRep(view.document(), view.viewState(), view.painters());
        EXPECT_TRUE(image);
        out.canvas = image.value_or(QImage());
        return out;
    }

    // Each fragment placed at its bounds on a white band of the canvas's size, the bands one
    // below the other on one page, screenshot in one run; the bands cut apart again.
    std::vector<QImage> screenshots(const std::vector<json> &replies, const QString &name) {
        std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>html,body{"
                           "margin:0;background:#fff}</style></head><body>";
        // Band i starts at i * 160 px, the third one at 320, and clips its content, so a stray
        // shadow cannot spill into its neighbour. A fragment's own coordinates start at the corner
        // of its bounds; the inner div moves it to bboxX and bboxY, back to where the canvas drew
        // it.
        for (std::size_t i = 0; i < replies.size(); ++i)
            page += "<div style=\"position:absolute;left:0;top:" + std::to_string(i * pageH) +
                    "px;width:" + std::to_string(pageW) + "px;height:" + std::to_string(pageH) +
                    "px;overflow:hidden\"><div style=\"position:absolute;left:" +
                    std::to_string(replies[i].at("bboxX").get<double>()) +
                    "px;top:" + std::to_string(replies[i].at("bboxY").get<double>()) + "px\">" +
                    replies[i].at("html").get<std::string>() + "</div></div>";
        page += "</body></html>";
        const QString html = dir.filePath(name + ".html"), png = dir.filePath(name + ".png");
        EXPECT_TRUE(write(html, page));
        // The window is as tall as all bands together, 1280 px for eight replies, because the
        // screenshot covers just the window. One browser start serves them all.
        const ProgramResult r = runProgramFor(
            "chromium", chromiumArgs(dir) + QStringList{QStringLiteral("--window-size=%1,%2")
                                                            .arg(pageW)
                                                            .arg(pageH * int(replies.size())),
                                                        "--screenshot=" + png,
                                                        QUrl::fromLocalFile(html).toString()});
        // Only the end of the browser's log is shown, where the reason for a failed exit is
        // likeliest.
        EXPECT_EQ(r.exitCode, 0) << r.err.right(2000).toStdString();
        const QImage all(png);
        std::vector<QImage> out;
        // Returns one image per reply in the same order, whatever happened. If the screenshot
        // could not be loaded each entry is a null image, which callers must check for.
        for (std::size_t i = 0; i < replies.size(); ++i)
            out.push_back(all.isNull() ? QImage() : all.copy(0, int(i) * pageH, pageW, pageH));
        return out;
    }

    // The folder is deleted with the fixture, so anything to be kept has to be copied in TearDown.
    QTemporaryDir dir;
};

// A part of 160 x 90 at (10, 15) by default. Keys in more replace the defaults, so a case can
// resize or move its plate as well as paint it.
json plate(const json &more) {
    json part = {{"x", 10}, {"y", 15}, {"w", 160}, {"h", 90}};
    part.update(more);
    return part;
}

// Works in two passes: the first converts each case and checks its markup alone, the second
// renders all fragments in one browser run and compares pictures. The cases, converted and replies
// lists share one index, so nothing may be skipped or reordered between the passes.
TEST_F(HTMLSceneChromium, RegeneratedGroupsParseAndRenderLikeTheCanvas) {
    const json red = {0.9, 0.2, 0.1}, blue = {0.1, 0.3, 0.8};
    struct Case {
        const char *name;
        json part;
        // The lowest accepted PSNR. As a scale, 30 dB is a root mean square error near 8 of 255
        // levels, and 26.5 dB one near 12.
        double minDb;
    };
    // Bordered plates are held lower: the canvas's stroke slips half a point under the fill,
    // leaving a blended seam one pixel wide all along the border's inner edge, and a border on
    // some edges only runs a line width past the box's corners, straight where CSS follows the
    // corner radius. Without the widening by the border (the box at the native
    // rectangle) they measure 14 to 20 dB.
    const Case cases[] = {
        {"fill", plate({{"bg", red}}), 30},
        {"gradient",
         plate({{"grad",
                 {{"angle", 90},
                  {"stops", {{{"color", red}, {"loc", 0}}, {{"color", blue}, {"loc", 1}}}}}}}),
         30},
        {"border-radius",
         plate({{"bg", {1, 0.9, 0.6}},
                {"borderW", 4},
                {"borderEdges", 15},
                {"borderColor", blue},
                {"radii", {12, 12, 12, 12}}}),
         28.5},
        {"top-border",
         plate({{"bg", {1, 0.9, 0.6}}, {"borderW", 6}, {"borderEdges", 1}, {"borderColor", blue}}),
         27.5},
        {"corners", plate({{"bg", blue}, {"radii", {24, 0, 24, 0}}}), 30},
        {"shadow",
         plate({{"bg", {1, 1, 1}},
                {"radii", {8, 8, 8, 8}},
                {"shadows", {{{"color", {0, 0, 0, 0.5}}, {"ox", 4}, {"oy", 6}, {"blur", 8}}}}}),
         30},
        {"translucent", plate({{"bg", {0.2, 0.6, 0.3, 0.5}}, {"opacity", 0.6}}), 30},
        {"two-plates", plate({{"bg", red}, {"w", 60}, {"h", 40}}), 26.5},
    };
    std::vector<Converted> converted;
    std::vector<json> replies;
    for (const auto &[name, part, minDb] : cases) {
        SCOPED_TRACE(name);
        json parts = {part};
        // The second plate covers x 100 to 180 and y 70 to 120, clear of the first, which ends at
        // (70, 55). The fragment must therefore place both from the common corner of the group,
        // with the gap between them kept.
        if (std::string(name) == "two-plates")
            parts.push_back(plate({{"x", 100},
                                   {"y", 70},
                                   {"w", 80},
                                   {"h", 50},
                                   {"bg", blue},
                                   {"borderW", 3},
                                   {"borderEdges", 10}}));
        converted.push_back(convert({{"parts", parts}}));
        const json &reply = converted.back().reply;
        ASSERT_EQ(reply.value("mode", ""), "regenerated") << reply.dump();
        replies.push_back(reply);
        const QString fragment = dir.filePath(QString(name) + ".fragment.html");
        ASSERT_TRUE(write(fragment, reply.at("html").get<std::string>()));
        // An HTML parser recovers from bad markup and may still exit with 0, so silence on the
        // error stream is required too.
        const ProgramResult lint = runProgramFor("xmllint", {"--html", "--noout", fragment});
        EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
        EXPECT_TRUE(lint.err.isEmpty()) << lint.err.toStdString();
    }
    const std::vector<QImage> shots = screenshots(replies, "plates");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        ASSERT_FALSE(shots[i].isNull());
        ASSERT_EQ(converted[i].canvas.size(), QSize(pageW, pageH));
        // Both pictures are saved before the comparison, so a failing case leaves them for
        // TearDown to keep.
        converted[i].canvas.save(dir.filePath(QString(c.name) + ".canvas.png"));
        shots[i].save(dir.filePath(QString(c.name) + ".chromium.png"));
        const double db = psnr(converted[i].canvas, shots[i]);
        std::printf("%-14s PSNR %.1f dB\n", c.name, db);
        // Puts the measured value into gtest's XML report, where a slow drift shows before a floor
        // is crossed.
        RecordProperty(std::string("psnr.") + c.name, std::to_string(db));
        // A case below its floor does not stop the loop; the remaining cases are still measured.
        EXPECT_GE(db, c.minDb) << c.name;
    }
}

// Compares where the ink lies instead of pixel colours, so different smoothing of glyph edges by
// the two renderers matters little, while a wrong size, weight, spacing or offset shifts the box.
TEST_F(HTMLSceneChromium, TextInkBoxesAgreeWithTheCanvas) {
    const std::pair<const char *, json> cases[] = {
        {"plain", {{"content", "Hello world"}, {"size", 24}}},
        {"bold", {{"content", "Bold type"}, {"size", 30}, {"weight", 700}}},
        {"spaced", {{"content", "Spaced"}, {"size", 20}, {"letter", 4}}},
    };
    std::vector<Converted> converted;
    std::vector<json> replies;
    for (const auto &[name, block] : cases) {
        json text = block;
        // Both sides are asked for the same named font, since a fallback chosen by each alone
        // would give different widths. Black ink stands well clear of the white that inkBox trims.
        text["family"] = "DejaVu Sans";
        text["color"] = {0, 0, 0};
        converted.push_back(
            convert({{"parts", {{{"x", 10}, {"y", 30}, {"kind", "text"}, {"text", text}}}}}));
        ASSERT_EQ(converted.back().reply.value("mode", ""), "regenerated");
        replies.push_back(converted.back().reply);
    }
    const std::vector<QImage> shots = screenshots(replies, "texts");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const char *name = cases[i].first;
        SCOPED_TRACE(name);
        const QString ours = dir.filePath(QString(name) + ".canvas.png");
        const QString theirs = dir.filePath(QString(name) + ".chromium.png");
        ASSERT_TRUE(converted[i].canvas.save(ours));
        // Saving a null image returns false, so this also stops the test when the screenshot
        // failed.
        ASSERT_TRUE(shots[i].save(theirs));
        const auto a = boxNumbers(inkBox(ours)), b = boxNumbers(inkBox(theirs));
        std::printf("%-8s canvas %dx%d+%d+%d chromium %dx%d+%d+%d\n", name, a[0], a[1], a[2], a[3],
                    b[0], b[1], b[2], b[3]);
        // Two unreadable boxes would both be zeros and agree, so this bound has to hold besides
        // the comparison.
        EXPECT_GT(a[0], 40); // ink was found at all
        // Width, height, left and top may each differ by two pixels: 150 against 152 passes, 150
        // against 153 fails.
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::abs(a[k] - b[k]), 2) << "field " << k;
    }
}

// A page's font name full of markup comes back from the browser's computed style as it was,
// inside the one style attribute of its element.
TEST_F(HTMLSceneChromium, AHostileFamilyStaysOneAttribute) {
    Annotation a(Tool::text, QPointF(10, 10), QPointF(10, 10), Color());
    a.text = "x";
    a.fontSize = 20;
    // Each special character could break a different layer: the double quote ends the attribute,
    // <b> opens an element, the apostrophe ends a CSS string and the semicolon ends a declaration.
    a.fontFamily = QStringLiteral("Evil\"<b>';x");
    const json reply = NativeToHTML::nativeToHTML({a}, {0}, 0);
    // The first child of the body is the fragment's container and its first child the text
    // element. The script measures that element and writes JSON as textContent, so the result is
    // plain text in the dumped page.
    const std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" +
        reply.at("html").get<std::string>() +
        "<pre id=\"out\"></pre><script>const e = document.body.firstElementChild"
        ".firstElementChild; document.getElementById('out').textContent = JSON.stringify("
        "{family: getComputedStyle(e).fontFamily, attributes: e.attributes.length, "
        "children: e.children.length, text: e.textContent});</script></body></html>";
    const QString html = dir.filePath("family.html");
    ASSERT_TRUE(write(html, page));
    // The DOM is dumped after the script has run, so the pre element is filled by then.
    const ProgramResult r = runProgramFor(
        "chromium",
        chromiumArgs(dir) + QStringList{"--dump-dom", QUrl::fromLocalFile(html).toString()});
    ASSERT_EQ(r.exitCode, 0) << r.err.right(2000).toStdString();
    const QString dom = QString::fromUtf8(r.out);
    const auto from = dom.indexOf("<pre id=\"out\">"), to = dom.indexOf("</pre>");
    ASSERT_TRUE(from >= 0 && to > from) << dom.toStdString();
    // 14 is the length of the opening pre tag just found.
    QString text = dom.mid(from + 14, to - from - 14);
    // The ampersand must come last: undone first, "&amp;lt;" would turn into "&lt;" and then
    // wrongly into "<".
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
    const json seen = json::parse(text.toStdString());
    // One attribute and no child show that the name neither left the style attribute nor opened an
    // element.
    EXPECT_EQ(seen.at("attributes"), 1);
    EXPECT_EQ(seen.at("children"), 0);
    EXPECT_EQ(seen.at("text"), "x");
    // The browser's serialisation of the family name Evil"<b>';x, then the fallback.
    EXPECT_EQ(seen.at("family"), "\"Evil\\\"<b>';x\", sans-serif");
}

} // namespace html_scene_chromium_test
} // namespace pictavo
