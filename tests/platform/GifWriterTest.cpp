// Animated GIFs keep what did not change from the frame before: each frame is decoded back here
// (giflib, composing frames as a viewer does) and compared with the picture that was written,
// and the file's size is held against gifsicle's strongest optimisation of the same frames.
#include "platform/GifWriter.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

using namespace pictavo;

namespace {

// The three vectors share one index, the image's place in the file. A frame is the whole composed
// screen, while its rect is just the area that image covers; delays are in hundredths of a second,
// and localTables counts the images that bring their own colour map.
struct Decoded {
    std::vector<QImage> frames;
    std::vector<QRect> rects;
    std::vector<int> delays;
    int localTables = 0;
};

// Every frame as a viewer shows it: drawn over the frame before (no frame here asks for
// disposal), its transparent index leaving what lies below.
std::optional<Decoded> decodeGif(const std::string &path) {
    int code = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif)
        return std::nullopt;
    // Stays empty when DGifSlurp fails, so a damaged file gives nullopt and not a partial list of
    // frames.
    std::optional<Decoded> out;
    if (DGifSlurp(gif) == GIF_OK) {
        out.emplace();
        QImage canvas(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage &image = gif->SavedImages[i];
            GraphicsControlBlock gcb{};
            // Zero is a valid palette index, so "no transparency" needs its own value: with a
            // plain zero, pixels of index 0 would be skipped below.
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
            DGifSavedExtensionToGCB(gif, i, &gcb);
            // An image's own table takes precedence over the one shared by the whole file.
            const ColorMapObject *map =
                image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            out->localTables += image.ImageDesc.ColorMap ? 1 : 0;
            const GifImageDesc &desc = image.ImageDesc;
            for (int y = 0; y < desc.Height; ++y)
                for (int x = 0; x < desc.Width; ++x) {
                    // RasterBits is laid out by the image's own width, not the canvas's. In an
                    // image 10 wide placed at (60, 70), the pixel x = 2, y = 1 is byte 12 and
                    // lands on canvas position (62, 71).
                    const int index = image.RasterBits[y * desc.Width + x];
                    if (index == gcb.TransparentColor)
                        continue;
                    const GifColorType c = map->Colors[index];
                    canvas.setPixel(desc.Left + x, desc.Top + y, qRgb(c.Red, c.Green, c.Blue));
                }
            // The canvas carries over into the next image, so each entry is a snapshot of it, at
            // full size to be comparable with a source frame.
            out->frames.push_back(canvas.copy());
            out->rects.emplace_back(desc.Left, desc.Top, desc.Width, desc.Height);
            out->delays.push_back(gcb.DelayTime);
        }
    }
    // Reached whether or not the read succeeded. Closing frees the saved images, so everything the
    // result needs has been copied out by now.
    DGifCloseFile(gif, &code);
    return out;
}

// The largest difference of one channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b) {
    // A common format lets the two be compared whatever format each came in. The loops use the
    // first picture's size, so the second must be at least as large.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            // Channels are compared one by one and not summed: (100, 100, 100) against (104, 99,
            // 100) counts as 4.
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// A terminal of blocky "glyphs" in a few exact colours, `lines` lines typed, the caret shown or
// not.
QImage terminalScreen(QSize size, int lines, bool caret) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 30, 36));
    QPainter p(&image);
    const QColor inks[] = {QColor(220, 220, 220), QColor(80, 200, 120), QColor(240, 200, 80),
                           QColor(120, 160, 255), QColor(230, 90, 90)};
    // The fixed seed makes every call draw the same glyphs for the same size, and a screen with
    // more lines begins with the lines of a shorter one. The caret takes no random number, so two
    // screens that differ only in the caret flag differ only in the caret's rectangle.
    std::mt19937 random(5);
    int y = 4;
    // Typing stops early where a line no longer fits. y is left one row below the last line, which
    // is where the caret goes: after 5 lines it is 4 + 5 * 16 = 84.
    for (int line = 0; line < lines && y + 14 < size.height(); ++line, y += 16) {
        int x = 4;
        const int cells = 20 + int(random() % 60);
        for (int c = 0; c < cells && x + 8 < size.width(); ++c, x += 9) {
            // About one cell in seven stays blank; the loop step still moves x on, so the gap is
            // one cell wide.
            if (random() % 7 == 0)
                continue;
            p.fillRect(x, y + 2 + int(random() % 3), 7, 9 + int(random() % 3),
                       inks[random() % std::size(inks)]);
        }
    }
    if (caret)
        p.fillRect(4, y, 8, 14, QColor(220, 220, 220));
    return image;
}

// A photograph-like picture: smooth colour ramps with noise, far more than 256 colours.
QImage photo(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    // The same seed gives the same noise, so frames built on one seed differ only in what is
    // painted over them.
    std::mt19937 random{unsigned(seed)};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Runs from -4 to 4 and shifts all three channels, blue by up to 12. The clamp matters
            // at the ends of the ramps: red at x = 0 could become -4, and qRgb keeps just the low
            // byte, which would turn it into 252.
            const int n = int(random() % 9) - 4;
            image.setPixel(x, y,
                           qRgb(std::clamp(x * 255 / size.width() + n, 0, 255),
                                std::clamp(y * 255 / size.height() + n, 0, 255),
                                std::clamp(128 + n * 3, 0, 255)));
        }
    return image;
}

// Takes the GIF's size from the first frame, so the list must not be empty. A writer that cannot
// be opened gives an empty path; a frame that fails is reported and the rest are still tried. The
// file is finished when the path is returned.
std::string writeGif(const QDir &dir, const std::vector<QImage> &frames, double delay = 1.0 / 30) {
    const std::string path = dir.filePath("out.gif").toStdString();
    std::string error;
    auto gif = GifWriter::open(path, frames.front().width(), frames.front().height(), &error);
    EXPECT_TRUE(gif) << error;
    if (!gif)
        return {};
    for (const QImage &frame : frames)
        EXPECT_TRUE(gif->addFrame(frame, delay, &error)) << error;
    EXPECT_TRUE(gif->finish(&error)) << error;
    return path;
}

// Each sequence goes through the writer and back through decodeGif, and every composed frame is
// held against its own source, so an error left behind by an earlier frame shows up in the later
// ones too.
TEST(GifWriterFrames, EachFrameDecodesToThePictureThatWasWritten) {
    const QSize size(160, 120);
    struct Case {
        const char *name;
        std::function<std::vector<QImage>()> frames;
        // Largest channel difference allowed in any frame (0: every colour exact).
        int tolerance;
        // Frames after the first that may carry a palette of their own.
        int localTables;
    };
    // The pictures come from functions, so a case draws its frames only when its turn comes.
    const Case cases[] = {
        {"a still screen", [&] { return std::vector<QImage>(12, terminalScreen(size, 5, false)); },
         0, 0},
        {"a blinking caret",
         [&] {
             std::vector<QImage> f;
             for (int i = 0; i < 12; ++i)
                 f.push_back(terminalScreen(size, 5, i % 2 == 0));
             return f;
         },
         0, 0},
        {"lines typed one by one",
         [&] {
             std::vector<QImage> f;
             for (int i = 0; i < 7; ++i)
                 f.push_back(terminalScreen(size, i, true));
             return f;
         },
         // The first frame is a bare prompt: the glyphs' inks come with palettes of their own.
         0, 6},
        {"a colour the first frame lacks",
         [&] {
             // Only the middle frame has magenta. The third returns to colours the first already
             // had, so one palette of its own is the most this sequence may use.
             QImage second = terminalScreen(size, 4, false);
             QPainter(&second).fillRect(50, 40, 30, 20, QColor(255, 0, 255));
             return std::vector<QImage>{terminalScreen(size, 4, false), second,
                                        terminalScreen(size, 4, false)};
         },
         0, 1},
        {"a photograph with a square moving over it",
         [&] {
             std::vector<QImage> f;
             // The square is 24 wide and moves 20 a step, so two neighbouring positions overlap by
             // 4 columns and the background it uncovers has to be written again.
             for (int i = 0; i < 6; ++i) {
                 QImage frame = photo(size, 1);
                 QPainter(&frame).fillRect(10 + 20 * i, 30, 24, 24, QColor(250, 250, 250));
                 f.push_back(frame);
             }
             return f;
         },
         // Quantised to 255 colours with light dithering.
         40, 5},
        {"a slow fade, a level a frame",
         [&] {
             std::vector<QImage> f;
             // Each step is one level, but the first and last frames are 9 apart. A writer that
             // judged each frame against the previous source, and skipped every step as too small,
             // would end 9 levels off and break the limit of 4.
             for (int i = 0; i < 10; ++i) {
                 QImage frame(size, QImage::Format_RGB32);
                 frame.fill(QColor(100 + i, 100 + i, 100 + i));
                 f.push_back(frame);
             }
             return f;
         },
         // Levels within the unchanged tolerance are not written, but never drift further.
         4, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::vector<QImage> frames = c.frames();
        const std::string path = writeGif(QDir(dir.path()), frames);
        const auto decoded = decodeGif(path);
        ASSERT_TRUE(decoded);
        // The loop indexes the decoded frames by the source's count, so a mismatch has to end the
        // test here.
        ASSERT_EQ(decoded->frames.size(), frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_LE(largestDifference(decoded->frames[i], frames[i]), c.tolerance)
                << "frame " << i;
            // A thirtieth of a second is 3.33 hundredths, and the format holds whole hundredths,
            // hence 3.
            EXPECT_EQ(decoded->delays[i], 3) << "frame " << i;
        }
        EXPECT_LE(decoded->localTables, c.localTables);
    }
}

TEST(GifWriterFrames, OnlyWhatChangedIsWritten) {
    QTemporaryDir dir;
    const QSize size(200, 150);
    QImage moved = terminalScreen(size, 6, false);
    QPainter(&moved).fillRect(60, 70, 10, 5, QColor(80, 200, 120));
    const std::vector<QImage> frames{terminalScreen(size, 6, false), terminalScreen(size, 6, false),
                                     moved};
    const auto decoded = decodeGif(writeGif(QDir(dir.path()), frames));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->rects.size(), 3u);
    EXPECT_EQ(decoded->rects[0], QRect(QPoint(0, 0), size));
    // Nothing changed: one transparent pixel keeps the frame's place and delay.
    EXPECT_EQ(decoded->rects[1], QRect(0, 0, 1, 1));
    // Glyphs of the same ink may lie under part of the patch, so the area written may be smaller
    // than 10 by 5; it must not reach outside it.
    EXPECT_TRUE(QRect(60, 70, 10, 5).contains(decoded->rects[2]))
        << decoded->rects[2].x() << "," << decoded->rects[2].y() << " " << decoded->rects[2].width()
        << "x" << decoded->rects[2].height();
}

// Error output is merged in, so a failed check can print the tool's own message. The exit code is
// not looked at, and a program that cannot be started also ends up as "<timeout>", because
// waitForFinished returns false for it.
QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return "<timeout>";
    return QString::fromUtf8(p.readAll());
}

// The same frames written whole, each in its exact colours: what an optimiser starts from.
bool writePlainGif(const std::string &path, const std::vector<QImage> &frames) {
    int code = 0;
    GifFileType *gif = EGifOpenFileName(path.c_str(), false, &code);
    if (!gif)
        return false;
    const int w = frames.front().width(), h = frames.front().height();
    // There is no shared table: each frame below brings a full map of its own.
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, nullptr) != GIF_ERROR;
    for (const QImage &frame : frames) {
        std::vector<GifColorType> colours;
        std::vector<GifPixelType> indices;
        std::map<QRgb, int> index;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = frame.pixel(x, y) & 0xffffff;
                // Indices are given out in order of first appearance. For a colour seen before,
                // emplace adds nothing and returns the existing entry: pixels A, B, A become 0, 1,
                // 0 with two colours stored.
                auto [it, added] = index.emplace(c, int(colours.size()));
                if (added)
                    colours.push_back(
                        {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))});
                indices.push_back(GifPixelType(it->second));
            }
        // An index is one byte, so a frame with more than 256 colours fails the whole file instead
        // of being written with wrong colours.
        if (colours.size() > 256)
            ok = false;
        // Filled up with black because the map is made with a fixed 256 entries.
        colours.resize(256, GifColorType{0, 0, 0});
        ColorMapObject *map = GifMakeMapObject(256, colours.data());
        GraphicsControlBlock gcb{};
        // The same delay writeGif's default comes to, so both files play at the same pace.
        gcb.DelayTime = 3;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const size_t length = EGifGCBToExtension(&gcb, ext);
        // Once ok is false nothing more is written, though the loop still makes and frees each
        // frame's map.
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), ext) != GIF_ERROR &&
             EGifPutImageDesc(gif, 0, 0, w, h, false, map) != GIF_ERROR;
        for (int y = 0; ok && y < h; ++y)
            ok = EGifPutLine(gif, indices.data() + y * w, w) != GIF_ERROR;
        // giflib keeps its own copy of the map, so this one is released every round, also after a
        // failure.
        GifFreeMapObject(map);
    }
    // The close stands first in the expression so that it runs even when ok is already false.
    return EGifCloseFile(gif, &code) != GIF_ERROR && ok;
}

// Seven seconds of a still terminal with a blinking caret at 30 frames a second.
TEST(GifWriterFrames, AStillTerminalIsNoLargerThanGifsiclesOptimisationAllowsFor) {
    QTemporaryDir dir;
    const QSize size(640, 400);
    const QImage on = terminalScreen(size, 18, true), off = terminalScreen(size, 18, false);
    std::vector<QImage> frames;
    // 210 frames at 30 a second are the seven seconds. i / 15 changes every half second: frames 0
    // to 14 show the caret, 15 to 29 do not, and so on.
    for (int i = 0; i < 210; ++i)
        frames.push_back((i / 15) % 2 == 0 ? on : off);
    const std::string ours = writeGif(QDir(dir.path()), frames);
    const std::string plain = dir.filePath("plain.gif").toStdString();
    const std::string optimised = dir.filePath("optimised.gif").toStdString();
    ASSERT_TRUE(writePlainGif(plain, frames));
    // run() does not tell whether the tool succeeded, so the existence of its output file is what
    // is checked.
    const QString out = run("gifsicle", {"-O3", QString::fromStdString(plain), "-o",
                                         QString::fromStdString(optimised)});
    ASSERT_TRUE(std::filesystem::exists(optimised)) << out.toStdString();
    const auto oursSize = std::filesystem::file_size(ours);
    const auto theirs = std::filesystem::file_size(optimised);
    // The bound is relative: if gifsicle gets down to 10000 bytes, ours may take up to 15000.
    EXPECT_LE(double(oursSize), 1.5 * double(theirs)) << oursSize << " bytes against " << theirs;
    // Outside readers see every frame.
    const QString info = run("gifsicle", {"--info", QString::fromStdString(ours)});
    EXPECT_TRUE(info.contains("210 images")) << info.toStdString();
    // identify prints the format once per image, so the count comes back 210 times and the first
    // line is enough.
    const QString frameCount = run("identify", {"-format", "%n\\n", QString::fromStdString(ours)});
    EXPECT_EQ(frameCount.split('\n').first().trimmed(), "210") << frameCount.toStdString();
}

// A GIF is shared like any other export: its modes are what the user's umask leaves of
// 0666, as for the pictures saved beside it.
TEST(GifWriterFrames, AGifGetsTheModesTheUmaskLeaves) {
    // The umask can only be read by setting it, and it belongs to the whole process, so the old
    // value is kept to be put back at the end.
    const mode_t saved = ::umask(022);
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {002, 0664}, {077, 0600}};
    // Each expected mode is 0666 with the mask's bits cleared: 022 leaves 0644, 002 leaves 0664
    // and 077 leaves 0600.
    for (const auto &c : cases) {
        ::umask(c.umask);
        QTemporaryDir dir;
        const std::string path = dir.filePath("shared.gif").toStdString();
        std::string error;
        auto gif = GifWriter::open(path, 4, 4, &error);
        ASSERT_TRUE(gif) << error;
        QImage frame(4, 4, QImage::Format_ARGB32);
        frame.fill(Qt::red);
        ASSERT_TRUE(gif->addFrame(frame, 0.1, &error)) << error;
        ASSERT_TRUE(gif->finish(&error)) << error;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // st_mode also holds the file type, so only the permission bits are compared, and a
        // failure prints the mask in octal.
        EXPECT_EQ(st.st_mode & 0777, c.mode) << std::oct << c.umask;
    }
    ::umask(saved);
}

// Finishing without a frame must fail with a message and leave no file behind.
TEST(GifWriterFrames, AGifNeedsAFrame) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("empty.gif").toStdString();
    std::string error;
    auto gif = GifWriter::open(path, 10, 10, &error);
    ASSERT_TRUE(gif) << error;
    EXPECT_FALSE(gif->finish(&error));
    EXPECT_FALSE(error.empty());
    // The path is checked only after the writer is gone, so the test does not demand that the file
    // vanish already in finish().
    gif.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
