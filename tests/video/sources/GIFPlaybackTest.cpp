// Animated GIFs decoded once: frames composed as ImageMagick's -coalesce composes them under
// each disposal method, delays as gifsicle reads them, the frame at a time, and the files that
// are refused.
#include "video/sources/GIFPlayback.h"

#include "MediaFixtures.h"
#include "platform/DebugLog.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>

using namespace pictavo;
using pictavo::test::mediaFixture;
using pictavo::test::runTool;

namespace {

// Pixels that differ; fully transparent pixels are equal whatever colour they carry.
int differingPixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (p != q && !(qAlpha(p) == 0 && qAlpha(q) == 0))
                ++n;
        }
    return n;
}

// The frames `convert -coalesce` makes of the GIF.
std::vector<QImage> coalesced(const std::filesystem::path &gif, const QTemporaryDir &dir) {
    const QString pattern = dir.filePath(QString::fromStdString(gif.stem().string()) + "-%02d.png");
    const QString out =
        runTool("/usr/bin/convert", {QString::fromStdString(gif.string()), "-coalesce", pattern});
    EXPECT_FALSE(out.startsWith("FAILED")) << out.toStdString();
    std::vector<QImage> frames;
    for (int i = 0;; ++i) {
        QString name = pattern;
        name.replace("%02d", QString("%1").arg(i, 2, 10, QChar('0')));
        QImage image(name);
        if (image.isNull())
            break;
        frames.push_back(image);
    }
    return frames;
}

// The delays gifsicle reads, in seconds (0 where it names none).
std::vector<double> gifsicleDelays(const std::filesystem::path &gif) {
    const QString info = runTool("gifsicle", {"--info", QString::fromStdString(gif.string())});
    std::vector<double> delays;
    for (const QString &block : info.split("+ image #").mid(1)) {
        const auto m = QRegularExpression("delay ([0-9.]+)s").match(block);
        delays.push_back(m.hasMatch() ? m.captured(1).toDouble() : 0);
    }
    return delays;
}

// A GIF of `frames` 1 × 1 frames on a screen of w × h, or with one frame of fw × fh.
std::string tinyGif(int w, int h, int frames, int fw = 1, int fh = 1) {
    std::string g = "GIF89a";
    auto u16 = [&](int v) {
        g += char(v & 0xff);
        g += char((v >> 8) & 0xff);
    };
    u16(w);
    u16(h);
    g += char(0x80); // a global table of 2 colours
    g += char(0);
    g += char(0);
    g += std::string("\x00\x00\x00\xff\xff\xff", 6);
    for (int i = 0; i < frames; ++i) {
        g += ',';
        u16(0);
        u16(0);
        u16(fw);
        u16(fh);
        g += char(0);
        g += std::string("\x02\x02\x44\x01\x00", 5); // one pixel of colour 0
    }
    g += ';';
    return g;
}

std::filesystem::path writeFile(const QTemporaryDir &dir, const char *name,
                                const std::string &bytes) {
    const std::filesystem::path p = dir.filePath(name).toStdString();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

} // namespace

TEST(GIFPlayback, FramesAreImageMagicksCoalescedFramesAndDelaysGifsicles) {
    QTemporaryDir dir;
    for (const char *dispose : {"None", "Background", "Previous"}) {
        const auto file = mediaFixture((std::string("gif-") + dispose + ".gif").c_str());
        const auto gif = GIFPlayback::make(file);
        ASSERT_TRUE(gif) << dispose;
        const auto expected = coalesced(file, dir);
        ASSERT_EQ(gif->frames().size(), expected.size()) << dispose;
        ASSERT_EQ(expected.size(), 5u);
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(differingPixels(gif->frames()[i], expected[i]), 0)
                << dispose << " frame " << i;
        EXPECT_EQ(gif->size(), QSize(40, 30));

        // Delays of 0 and 1 cs play 0.1 s; 2, 5 and 7 cs as stored.
        const std::vector<double> stored = gifsicleDelays(file);
        ASSERT_EQ(stored, (std::vector<double>{0, 0.01, 0.02, 0.05, 0.07})) << dispose;
        double clock = 0;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_NEAR(gif->starts()[i], clock, 1e-9) << i;
            clock += stored[i] < 0.011 ? 0.1 : stored[i];
        }
        EXPECT_NEAR(gif->duration(), 0.34, 1e-9);
    }
}

TEST(GIFPlayback, FrameAtATime) {
    const auto gif = GIFPlayback::make(mediaFixture("gif-None.gif"));
    ASSERT_TRUE(gif);
    // Starts 0, 0.1, 0.2, 0.22, 0.27.
    const struct {
        double t;
        std::size_t index;
    } cases[] = {{-1, 0},   {0, 0},    {0.0999, 0}, {0.1, 1},  {0.2, 2},
                 {0.21, 2}, {0.22, 3}, {0.27, 4},   {0.33, 4}, {100, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(gif->index(c.t), c.index) << c.t;

    // One frame without a delay plays 0.1 s.
    QTemporaryDir dir;
    const auto one = GIFPlayback::make(writeFile(dir, "one.gif", tinyGif(1, 1, 1)));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->frames().size(), 1u);
    EXPECT_DOUBLE_EQ(one->duration(), 0.1);
    EXPECT_EQ(one->index(5), 0u);
    EXPECT_EQ(one->frames()[0].pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_DOUBLE_EQ(GIFPlayback::delay(std::nullopt), 0.1);
    EXPECT_DOUBLE_EQ(GIFPlayback::delay(0), 0.1);
    EXPECT_DOUBLE_EQ(GIFPlayback::delay(1), 0.1);
    EXPECT_DOUBLE_EQ(GIFPlayback::delay(2), 0.02);
}

TEST(GIFPlayback, RefusesWhatCannotBeShownAndKeepsWhatDecodedOfAShortFile) {
    QTemporaryDir dir;
    EXPECT_FALSE(GIFPlayback::make(writeFile(dir, "text.gif", "not a gif at all")));
    EXPECT_FALSE(GIFPlayback::make(writeFile(dir, "empty.gif", "")));
    EXPECT_FALSE(GIFPlayback::make(dir.filePath("missing.gif").toStdString()));
    EXPECT_FALSE(GIFPlayback::make(dir.path().toStdString())); // a folder
    EXPECT_FALSE(GIFPlayback::make(writeFile(dir, "noframes.gif", tinyGif(4, 4, 0))));

    // Composed frames beyond 1 GiB: a huge screen, a huge frame, or many frames of a large
    // screen, refused before their pixels are allocated.
    const struct {
        const char *name;
        std::string bytes;
    } large[] = {
        {"screen.gif", tinyGif(65535, 65535, 1)},
        {"frame.gif", tinyGif(0, 0, 1, 65535, 65535)},
        {"many.gif", tinyGif(4096, 4096, 16)}, // 16 × 64 MiB and the screen
    };
    for (const auto &c : large) {
        EXPECT_FALSE(GIFPlayback::make(writeFile(dir, c.name, c.bytes))) << c.name;
        EXPECT_NE(DebugLog::tail().find(std::string("video: GIF refused (more than 1 GiB of "
                                                    "pixels): ") +
                                        c.name),
                  std::string::npos)
            << c.name;
    }
    // Fifteen such frames fit (shown on a smaller screen, to keep the test light).
    EXPECT_TRUE(GIFPlayback::make(writeFile(dir, "fits.gif", tinyGif(64, 64, 15))));

    // A file cut inside its third frame keeps the first two.
    std::string cut = tinyGif(2, 2, 3);
    cut.resize(cut.size() - 6);
    const auto partial = GIFPlayback::make(writeFile(dir, "cut.gif", cut));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->frames().size(), 2u);
}
