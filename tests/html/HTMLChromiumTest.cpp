// Debian's Chromium as the reference: our renders, heights and scenes against the same pages in
// a browser that shares none of our code (only the page scripts, run as they are).
#include "HTMLAwait.h"
#include "html/HTMLPageDocument.h"
#include "html/HTMLPageScripts.h"
#include "html/HTMLRenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace pictavo {

using test::failText;

namespace {

constexpr double pageWidth = 200, renderScale = 2;

QString fixtureText(const QString &path) {
    QFile file(QStringLiteral(HTML_FIXTURES "/") + path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QString attribute(QString text) {
    return text.replace('&', "&amp;")
        .replace('"', "&quot;")
        .replace('<', "&lt;")
        .replace('>', "&gt;");
}

// A script value holding `text`, safe inside a script element.
QString scriptString(const QString &text) {
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump())
        .replace(QStringLiteral("</"), QStringLiteral("<\\/"));
}

// Runs headless Chromium on `page` (written to `dir`) with `args`; its standard output, or
// nothing after a failed test assertion.
std::optional<QByteArray> chromium(const QTemporaryDir &dir, const QString &page,
                                   QStringList args) {
    const QString chromiumPath = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromiumPath.isEmpty()) {
        ADD_FAILURE() << "chromium is not installed (scripts/install-deps)";
        return std::nullopt;
    }
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(page.toUtf8()) > 0);
    file.close();
    QProcess process;
    process.setProgram(chromiumPath);
    args = QStringList{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                       QStringLiteral("--disable-gpu"), QStringLiteral("--hide-scrollbars"),
                       QStringLiteral("--user-data-dir=") + dir.filePath("profile")} +
           args + QStringList{QUrl::fromLocalFile(path).toString()};
    process.setArguments(args);
    process.start();
    if (!process.waitForFinished(180000) || process.exitCode() != 0) {
        ADD_FAILURE() << "chromium failed: " << process.readAllStandardError().right(2000).data();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Both images flattened on grey; the peak signal-to-noise ratio of their colours, in dB.
double psnr(const QImage &a, const QImage &b) {
    const auto flat = [](const QImage &image) {
        QImage out(image.size(), QImage::Format_RGB32);
        out.fill(QColor(128, 128, 128));
        QPainter(&out).drawImage(0, 0, image);
        return out;
    };
    const QImage fa = flat(a), fb = flat(b);
    double sum = 0;
    for (int y = 0; y < fa.height(); ++y)
        for (int x = 0; x < fa.width(); ++x) {
            const QRgb p = fa.pixel(x, y), q = fb.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    const double mse = sum / (3.0 * fa.width() * fa.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The JSON Chromium's page left in <pre id="result">.
nlohmann::json pageResult(const QByteArray &dom) {
    const QByteArray open = "<pre id=\"result\">";
    const qsizetype start = dom.indexOf(open);
    EXPECT_GE(start, 0) << dom.right(500).data();
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    // The text of an element: Chromium escaped &, < and >.
    QString text = QString::fromUtf8(dom.mid(from, dom.indexOf("</pre>", from) - from));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return nlohmann::json::parse(text.toStdString(), nullptr, false);
}

// A page of frames, one per page in `pages` (name, HTML, height), each `width` wide.
QString framesPage(const std::vector<std::tuple<QString, QString, double>> &pages, double width,
                   const QString &script = {}) {
    QString html = QStringLiteral("<!doctype html><html><head><style>html,body{margin:0;"
                                  "background:transparent}</style></head><body>");
    for (const auto &[name, fragment, height] : pages)
        html += QStringLiteral("<iframe data-name=\"%1\" style=\"display:block;border:0;"
                               "width:%2px;height:%3px\" srcdoc=\"%4\"></iframe>")
                    .arg(name)
                    .arg(width)
                    .arg(height)
                    .arg(attribute(HTMLPageDocument::make(fragment)));
    if (!script.isEmpty())
        html += QStringLiteral("<script>") + script + QStringLiteral("</script>");
    return html + QStringLiteral("</body></html>");
}

// A page script that runs the given page scripts, one after the other, in every frame (in the
// frame's own realm), and leaves the last one's results by frame name in <pre id="result">.
QString runInFrames(const QStringList &bodies) {
    QString calls;
    for (const QString &body : bodies)
        calls += QStringLiteral("r = await f.contentWindow.eval('(async () => {' + %1 + "
                                "'})()');")
                     .arg(scriptString(body));
    return QStringLiteral("addEventListener('load', async () => { const out = {};"
                          "for (const f of document.querySelectorAll('iframe')) { let r;"
                          "await f.contentWindow.document.fonts.ready; %1"
                          "out[f.dataset.name] = r; }"
                          "const pre = document.createElement('pre'); pre.id = 'result';"
                          "pre.textContent = JSON.stringify(out); document.body.append(pre);"
                          "});")
        .arg(calls);
}

// Where two JSON values differ (numbers by more than 0.01), or "" when they agree.
std::string difference(const nlohmann::json &a, const nlohmann::json &b, const std::string &at) {
    if (a.is_number() && b.is_number())
        return std::abs(a.get<double>() - b.get<double>()) <= 0.01
                   ? ""
                   : at + ": " + a.dump() + " vs " + b.dump();
    if (a.type() != b.type() || (a.is_primitive() && a != b) || a.size() != b.size())
        return at + ": " + a.dump().substr(0, 200) + " vs " + b.dump().substr(0, 200);
    if (a.is_array())
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto d = difference(a[i], b[i], at + "/" + std::to_string(i)); !d.empty())
                return d;
    if (a.is_object())
        for (const auto &[key, value] : a.items()) {
            if (!b.contains(key))
                return at + "/" + key + ": missing";
            if (auto d = difference(value, b[key], at + "/" + key); !d.empty())
                return d;
        }
    return "";
}

} // namespace

// Six pages rendered here and by Chromium at the same width and scale: the same height, and
// pictures that agree (PSNR on grey).
TEST(HTMLChromium, RendersAgreeWithChromiumInHeightAndPicture) {
    QTemporaryDir dir;
    // Drawn pixel for pixel at scale 2 (48 x 24 CSS px): no engine's smoothing of an enlarged
    // picture enters the comparison.
    QImage blue(96, 48, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    for (int x = 48; x < 96; ++x)
        for (int y = 0; y < 48; ++y)
            blue.setPixelColor(x, y, QColor(255, 200, 0, 128));
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(blue.save(png));

    struct Rendered {
        QString name, html;
        double height = 0;
        QImage image = {};
    };
    std::vector<Rendered> pages;
    for (const QString &name :
         QDir(QStringLiteral(HTML_FIXTURES "/render"))
             .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        Rendered page{
            name,
            fixtureText(QStringLiteral("render/") + name).replace(QStringLiteral("{{PNG}}"), png)};
        const auto r = test::renderNow(page.html, pageWidth, renderScale);
        ASSERT_EQ(failText(r), QString()) << name.toStdString();
        page.height = std::get<HTMLRenderer::Rendered>(r).height;
        page.image = QImage(std::get<HTMLRenderer::Rendered>(r).url.toLocalFile());
        test::removeRendered(r);
        pages.push_back(std::move(page));
    }
    ASSERT_EQ(pages.size(), 6u);

    // One browser run for all pages: each in a frame of its own, stacked.
    std::vector<std::tuple<QString, QString, double>> framed;
    int total = 0;
    for (const Rendered &page : pages) {
        framed.emplace_back(page.name, page.html, page.height);
        total += int(page.height);
    }
    const auto shot =
        chromium(dir, framesPage(framed, pageWidth),
                 {QStringLiteral("--default-background-color=00000000"),
                  QStringLiteral("--force-device-scale-factor=%1").arg(renderScale),
                  QStringLiteral("--window-size=%1,%2").arg(pageWidth).arg(total),
                  QStringLiteral("--screenshot=") + dir.filePath(QStringLiteral("shot.png"))});
    ASSERT_TRUE(shot);
    const QImage all(dir.filePath(QStringLiteral("shot.png")));
    ASSERT_EQ(all.size(), QSize(int(pageWidth * renderScale), int(total * renderScale)));

    const auto dom =
        chromium(dir,
                 framesPage(framed, pageWidth,
                            runInFrames({HTMLPageScripts::body(QStringLiteral("height"))})),
                 {QStringLiteral("--virtual-time-budget=5000"), QStringLiteral("--dump-dom")});
    ASSERT_TRUE(dom);
    const nlohmann::json heights = pageResult(*dom);

    int top = 0;
    for (const Rendered &page : pages) {
        SCOPED_TRACE(page.name.toStdString());
        EXPECT_NEAR(heights.value(page.name.toStdString(), -1.0), page.height, 1);
        const QImage theirs = all.copy(0, int(top * renderScale), int(pageWidth * renderScale),
                                       int(page.height * renderScale));
        ASSERT_EQ(page.image.size(), theirs.size());
        // Glyph edges differ between Qt WebEngine's Chromium (102) and Debian's (a later major
        // version) at twice the size, at the same places (ImageMagick's compare shows outlines
        // only): text is held to 27 dB, everything else to 30.
        EXPECT_GE(psnr(page.image, theirs), page.name == QLatin1String("text.html") ? 27 : 30);
        // Not two empty pictures that agree.
        bool painted = false;
        for (int y = 0; y < theirs.height() && !painted; ++y)
            for (int x = 0; x < theirs.width() && !painted; ++x)
                painted = qAlpha(theirs.pixel(x, y)) > 0;
        EXPECT_TRUE(painted);
        top += int(page.height);
    }
}

} // namespace pictavo

namespace pictavo {

// The scene script run by Chromium on the convertible pages gives the dictionary it gives here.
TEST(HTMLChromium, SceneScriptReadsTheSamePagesAlikeInChromium) {
    QTemporaryDir dir;
    std::vector<std::tuple<QString, QString, double>> framed;
    std::map<std::string, nlohmann::json> ours;
    for (const QString &name :
         QDir(QStringLiteral(HTML_FIXTURES "/scenes"))
             .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        const QString html = fixtureText(QStringLiteral("scenes/") + name);
        const auto r = test::awaitHTML<nlohmann::json>([&](auto done) {
            HTMLRenderer::shared().extractScene(html, pageWidth, 1, std::move(done));
        });
        ASSERT_TRUE(r);
        ASSERT_EQ(failText(*r), QString()) << name.toStdString();
        ours[name.toStdString()] = std::get<nlohmann::json>(*r);
        framed.emplace_back(name, html, 300);
    }
    ASSERT_GE(ours.size(), 6u);
    const auto dom = chromium(
        dir,
        framesPage(framed, pageWidth,
                   runInFrames({HTMLPageScripts::body("freeze"), HTMLPageScripts::body("scene")})),
        {QStringLiteral("--virtual-time-budget=5000"), QStringLiteral("--dump-dom")});
    ASSERT_TRUE(dom);
    const nlohmann::json theirs = pageResult(*dom);
    for (const auto &[name, scene] : ours) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(theirs.contains(name));
        EXPECT_EQ(difference(scene, theirs[name], ""), "");
        EXPECT_EQ(difference(theirs[name], scene, ""), "");
    }
}

} // namespace pictavo
