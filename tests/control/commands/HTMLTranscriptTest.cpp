/*
 * Runs the HTML commands with the real renderer and judges what lands in the document. Two tests
 * let Python scripts talk to the server on its port, one by replaying a transcript and one over
 * two connections, and then inspect the annotations. The third calls the command directly and
 * compares the placed picture with a Chromium screenshot. The tests need python, ffprobe and
 * chromium on the machine, and the renderer is shut down after each of them.
 */
#include "../ControlServerFixture.h"
#include "FakeCommandHost.h"
#include "HTMLFakeRenderer.h"

#include "control/commands/HTMLAsyncCommands.h"
#include "html/HTMLRenderer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

// The HTML object commands over a real socket, against a real canvas and the real offscreen
// renderer: the frame's long-running branch is the application's.
class HTMLTranscriptTest : public ControlServerFixture {
protected:
    void SetUp() override {
        ControlServerFixture::SetUp();
        startServer();
        ControlHooks hooks;
        // Passes a command on with its completion; the reply goes out through `done`, later than
        // this call returns.
        hooks.startAsync = [](const std::string &cmd, const json &request, CommandEditor *target,
                              ControlHooks::Completion done) {
            return HTMLAsyncCommands::start(cmd, request, target, std::move(done));
        };
        server->setHooks(hooks);
        server->installDispatcher(host);
    }
    // Pages go before the application object.
    void TearDown() override { HTMLRenderer::shared().shutdown(); }

    static void writeHome(const QString &name, const QByteArray &bytes) {
        QFile f(QDir::home().filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns trimmed standard output only. A program that cannot be started gives an empty
    // string, which the checks on the result then catch.
    static QString run(const QString &program, const QStringList &args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(120000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Must stand before `editor`, whose initializer calls host.open().
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 0);
};

TEST_F(HTMLTranscriptTest, Transcript) {
    writeHome("pv-html-x.html", "<div style=\"height:33px;background:#c90\"></div>");
    writeHome("pv-html-empty.html", "");
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/html.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    const auto &list = editor.view.document().annotations();
    // An ASSERT, since entries 1 and 5 are read by index below.
    ASSERT_GE(list.size(), 7u);
    // 200 x 120 CSS px at the default scale 2.
    EXPECT_EQ(QImage::fromData(*list[1].imagePNG).size(), QSize(400, 240));
    // The clip of 0.4 s at the limited 60 fps.
    const QString clip = list[5].videoObjectPath;
    // ffprobe counts the frames by decoding them, so a wrong header cannot pass: 0.4 s at 60 fps
    // makes 24.
    const QString probe =
        run("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                        "stream=nb_read_frames:format=duration", "-of", "default=nw=1", clip});
    EXPECT_TRUE(probe.contains("nb_read_frames=24")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("duration=0.4")) << probe.toStdString();
    EXPECT_FALSE(editor.view.document().mcpDrivenChange);
    // The clips are files on disk, so the test deletes them itself.
    for (const Annotation &a : list)
        if (!a.videoObjectPath.isEmpty())
            QFile::remove(a.videoObjectPath);
}

TEST_F(HTMLTranscriptTest, TwoConnectionsAtOnceBothPlace) {
    EXPECT_EQ(runPython({script("transcripts/concurrent_html.py"), QString::number(port)}), 0)
        << output;
    const auto &list = editor.view.document().annotations();
    ASSERT_EQ(list.size(), 2u);
    // Either connection may place first, so the heights are sorted; 30 and 31 tell the two pages
    // apart.
    std::vector<double> heights;
    for (const Annotation &a : list)
        heights.push_back(std::fabs(a.end.y() - a.start.y()));
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, (std::vector<double>{30, 31}));
}

// The placed picture against Chromium's own screenshot of the same page, pixel for pixel at
// the same density.
TEST_F(HTMLTranscriptTest, PlacedPictureMatchesChromiumsScreenshot) {
    // Mixes flat colour, rounded corners, a border, a gradient and half opacity, so that edges,
    // blending and alpha all enter the comparison.
    const QString page = QStringLiteral(
        "<html><head><style>body{margin:0} .b{margin:6px;border-radius:6px}</style></head><body>"
        "<div class=b style=\"height:30px;background:#e33\"></div>"
        "<div class=b style=\"height:20px;background:#3a3;width:50%\"></div>"
        "<div class=b style=\"height:24px;border:3px solid #33e\"></div>"
        "<div class=b style=\"height:18px;background:linear-gradient(90deg,#fc0,#0cf)\"></div>"
        "<div class=b style=\"height:12px;background:#999;opacity:0.5\"></div>"
        "<div class=b style=\"height:26px;background:#222;width:120px\"></div>"
        "</body></html>");
    // No width or scale is asked for, so the defaults apply; the screenshot's 400 px and factor 2
    // have to agree with them, which the size check confirms.
    const json reply = runHTMLCommand(editor, {{"cmd", "addHTML"}, {"html", page.toStdString()}});
    ASSERT_EQ(reply["ok"], true) << reply;
    // The command measures the page's height, and the screenshot window is then made just as high.
    const double h = reply["h"].get<double>();
    const QImage placed = QImage::fromData(*editor.view.document().annotations()[0].imagePNG)
                              .convertToFormat(QImage::Format_ARGB32);

    QTemporaryDir dir;
    QFile file(dir.filePath("page.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page.toUtf8());
    // Closing flushes the page to disk before another process reads it.
    file.close();
    const QString shot = dir.filePath("shot.png");
    // The transparent background lets alpha be compared as well, and hidden scrollbars leave the
    // full width to the page.
    run("chromium", {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                     "--force-device-scale-factor=2", "--default-background-color=00000000",
                     QStringLiteral("--window-size=400,%1").arg(int(h)), "--screenshot=" + shot,
                     QUrl::fromLocalFile(file.fileName()).toString()});
    const QImage chromium = QImage(shot).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(chromium.isNull()) << "no screenshot from chromium";
    ASSERT_EQ(chromium.size(), placed.size());
    double squared = 0;
    for (int y = 0; y < placed.height(); ++y)
        for (int x = 0; x < placed.width(); ++x) {
            // Both pictures are in ARGB32, so the four shifts pick blue, green, red and alpha from
            // either.
            const QRgb a = placed.pixel(x, y), b = chromium.pixel(x, y);
            for (const int shift : {0, 8, 16, 24}) {
                const double d = double((a >> shift) & 0xff) - double((b >> shift) & 0xff);
                squared += d * d;
            }
        }
    const double mse = squared / (double(placed.width()) * placed.height() * 4);
    // Identical pictures give an error of 0, which would divide by zero, so 99 stands for them.
    // The limit of 30 dB allows a mean squared error of about 65 (255 * 255 / 1000), roughly 8
    // levels per channel.
    const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    EXPECT_GE(psnr, 30) << "PSNR " << psnr;
}

} // namespace
} // namespace pictavo::test
