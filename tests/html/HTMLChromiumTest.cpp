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

namespace pictavo {

using test::failText;

namespace {

constexpr double pageWidth = 120;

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

} // namespace

// Six pages rendered here and by Chromium at the same width: the same height, and pictures that
// agree (PSNR of at least 30 dB on grey).
TEST(HTMLChromium, RendersAgreeWithChromiumInHeightAndPicture) {
    QTemporaryDir dir;
    QImage blue(8, 4, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    for (int x = 4; x < 8; ++x)
        for (int y = 0; y < 4; ++y)
            blue.setPixelColor(x, y, QColor(255, 200, 0, 128));
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(blue.save(png));

    struct Rendered {
        QString name, html;
        double height = 0;
        QImage image;
    };
    std::vector<Rendered> pages;
    for (const QString &name :
         QDir(QStringLiteral(HTML_FIXTURES "/render"))
             .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        Rendered page{
            name,
            fixtureText(QStringLiteral("render/") + name).replace(QStringLiteral("{{PNG}}"), png)};
        const auto r = test::renderNow(page.html, pageWidth, 1);
        ASSERT_EQ(failText(r), QString()) << name.toStdString();
        page.height = std::get<HTMLRenderer::Rendered>(r).height;
        page.image = QImage(std::get<HTMLRenderer::Rendered>(r).url.toLocalFile());
        test::removeRendered(r);
        pages.push_back(std::move(page));
    }
    ASSERT_EQ(pages.size(), 6u);

    // One browser run for all pages: each in a frame of its own, stacked.
    QString frames, heightScript = HTMLPageScripts::body(QStringLiteral("height"));
    int total = 0;
    for (const Rendered &page : pages) {
        frames += QStringLiteral("<iframe data-name=\"%1\" style=\"display:block;border:0;"
                                 "width:%2px;height:%3px\" srcdoc=\"%4\"></iframe>")
                      .arg(page.name)
                      .arg(pageWidth)
                      .arg(page.height)
                      .arg(attribute(HTMLPageDocument::make(page.html)));
        total += int(page.height);
    }
    const QString head = QStringLiteral("<!doctype html><html><head><style>html,body{margin:0;"
                                        "background:transparent}</style></head><body>");
    const auto shot =
        chromium(dir, head + frames + QStringLiteral("</body></html>"),
                 {QStringLiteral("--default-background-color=00000000"),
                  QStringLiteral("--window-size=%1,%2").arg(pageWidth).arg(total),
                  QStringLiteral("--screenshot=") + dir.filePath(QStringLiteral("shot.png"))});
    ASSERT_TRUE(shot);
    const QImage all(dir.filePath(QStringLiteral("shot.png")));
    ASSERT_EQ(all.size(), QSize(int(pageWidth), total));

    const auto dom = chromium(
        dir,
        head + frames +
            QStringLiteral("<script>addEventListener('load', async () => { const out = {};"
                           "for (const f of document.querySelectorAll('iframe')) {"
                           "await f.contentWindow.document.fonts.ready;"
                           "out[f.dataset.name] = await f.contentWindow.eval('(async () => {' + "
                           "%1 + '})()'); }"
                           "const pre = document.createElement('pre'); pre.id = 'result';"
                           "pre.textContent = JSON.stringify(out); document.body.append(pre);"
                           "});</script></body></html>")
                .arg(scriptString(heightScript)),
        {QStringLiteral("--virtual-time-budget=5000"), QStringLiteral("--dump-dom")});
    ASSERT_TRUE(dom);
    const QByteArray text = *dom;
    const qsizetype start = text.indexOf("<pre id=\"result\">");
    ASSERT_GE(start, 0) << text.right(500).data();
    const qsizetype from = start + int(strlen("<pre id=\"result\">"));
    const nlohmann::json heights =
        nlohmann::json::parse(text.mid(from, text.indexOf("</pre>", from) - from).toStdString());

    int top = 0;
    for (const Rendered &page : pages) {
        SCOPED_TRACE(page.name.toStdString());
        EXPECT_NEAR(heights.value(page.name.toStdString(), -1.0), page.height, 1);
        const QImage theirs = all.copy(0, top, int(pageWidth), int(page.height));
        ASSERT_EQ(page.image.size(), theirs.size());
        EXPECT_GE(psnr(page.image, theirs), 30);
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
