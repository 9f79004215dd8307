#include "terminal/view/ImagePlacer.h"

#include "EventuallyTrue.h"
#include "WatchedGate.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/graphics/KittyGraphicsState.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo::term;
using pictavo::test::eventuallyTrue;

namespace {

// An 80 × 25 terminal with cells of 8 × 16 points at scale 1: a 640 × 400 view.
class ImagePlacerTest : public ::testing::Test {
protected:
    ImagePlacerTest() {
        ProcessBinding::Setup setup;
        setup.cellSize = QSizeF(8, 16);
        binding = ProcessBinding::create(setup);
        // The published metrics arrive in order with the input.
        feed("");
    }

    void feed(const std::string &bytes) {
        const std::string fenced = bytes + "\x1b[5n";
        std::atomic<bool> done{false};
        binding->host().submitBytes(std::vector<std::uint8_t>(fenced.begin(), fenced.end()),
                                    [&] { done = true; });
        ASSERT_TRUE(eventuallyTrue([&] { return done.load(); }));
    }
    template <typename F> auto locked(F &&body) {
        return binding->host().stateLock().withLock(std::forward<F>(body));
    }
    Terminal &terminal() { return binding->terminal(); }
    std::pair<std::int64_t, std::int64_t> cursor() {
        return locked([&] {
            return std::pair{terminal().activeBuffer().x(), terminal().activeBuffer().y()};
        });
    }
    // The strips on the screen rows, top to bottom: (screen row, strip).
    std::vector<std::pair<std::int64_t, std::shared_ptr<ViewImageStrip>>> strips() {
        return locked([&] {
            std::vector<std::pair<std::int64_t, std::shared_ptr<ViewImageStrip>>> out;
            Buffer &b = terminal().activeBuffer();
            for (std::int64_t r = 0; r < terminal().rows(); ++r) {
                const auto &images = b.lines()[b.yBase() + r].images();
                if (!images)
                    continue;
                for (const auto &image : *images)
                    out.emplace_back(r, std::dynamic_pointer_cast<ViewImageStrip>(image));
            }
            return out;
        });
    }

    std::shared_ptr<ProcessBinding> binding;
};

std::vector<std::uint8_t> solidRgba(int w, int h, std::uint8_t red) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < w * h; ++i)
        out.insert(out.end(), {red, 0, 0, 255});
    return out;
}

} // namespace

TEST_F(ImagePlacerTest, TallPictureOnTheLastRowScrollsAndKeepsTheColumn) {
    feed("\x1b[25;4H");
    const std::int64_t yBase = locked([&] { return terminal().activeBuffer().yBase(); });
    auto rgba = solidRgba(16, 64, 200); // 4 cells high
    locked([&] { binding->createImageFromBitmap(terminal(), rgba, 16, 64); });
    EXPECT_EQ(locked([&] { return terminal().activeBuffer().yBase(); }), yBase + 4);
    EXPECT_EQ(cursor(), (std::pair<std::int64_t, std::int64_t>{3, 24}));
    const auto placed = strips();
    ASSERT_EQ(placed.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(placed[i].first, std::int64_t(20 + i));
        ASSERT_TRUE(placed[i].second);
        EXPECT_EQ(placed[i].second->col(), 3);
        EXPECT_EQ(placed[i].second->image().size(), QSize(16, 16));
        EXPECT_EQ(placed[i].second->image().pixelColor(8, 8).red(), 200);
    }
}

TEST_F(ImagePlacerTest, SizesFromRequests) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The lower half green: its strips show where each band came from.
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixelColor(x, y, Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const std::vector<std::uint8_t> data(png.begin(), png.end());
    locked([&] {
        binding->createImage(terminal(), data, ImageSizeRequest::cells(10),
                             ImageSizeRequest::automatic(), true);
    });
    // 80 points wide, 40 high: three rows of 16.
    const auto placed = strips();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].second->pixelWidth(), 80);
    EXPECT_EQ(placed[0].second->image().pixelColor(40, 8), QColor(Qt::blue));
    EXPECT_EQ(placed[2].second->image().pixelColor(40, 4), QColor(Qt::green));

    EXPECT_FALSE(locked([&] {
        return binding->images().placeEncoded(terminal(), {1, 2, 3}, ImageSizeRequest::automatic(),
                                              ImageSizeRequest::automatic(), true);
    }));
}

TEST_F(ImagePlacerTest, BitmapWiderThanTheViewIsFittedToIt) {
    auto rgba = solidRgba(1280, 160, 10);
    locked([&] { binding->createImageFromBitmap(terminal(), rgba, 1280, 160); });
    const auto placed = strips();
    ASSERT_EQ(placed.size(), 5u); // 640 × 80 points
    EXPECT_EQ(placed[0].second->pixelWidth(), 640);
    auto wrongSize = solidRgba(3, 3, 1);
    EXPECT_FALSE(
        locked([&] { return binding->images().placeBitmap(terminal(), wrongSize, 4, 3); }));
}

TEST_F(ImagePlacerTest, GraphicsPlacementLeavesTheCursorAfterThePicture) {
    // A 2 × 2 RGBA picture shown as image 5, placement 2 over 3 × 2 cells at column 4.
    const std::string pixels = QByteArray(16, char(0x7f)).toBase64().toStdString();
    feed("\x1b[3;5H\x1b_Ga=T,f=32,s=2,v=2,i=5,p=2,c=3,r=2,q=2;" + pixels + "\x1b\\");
    EXPECT_EQ(cursor(), (std::pair<std::int64_t, std::int64_t>{7, 4}));
    const bool recorded = locked([&] {
        const auto &placements = terminal().kittyGraphics().state().placementsByKey;
        return std::any_of(placements.begin(), placements.end(), [](const auto &entry) {
            return entry.second.imageId == 5 && entry.second.placementId == 2 &&
                   entry.second.col == 4 && entry.second.cols == 3 && entry.second.rows == 2;
        });
    });
    EXPECT_TRUE(recorded);
    const auto placed = strips();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_TRUE(placed[0].second->kittyIsKitty());
    EXPECT_EQ(placed[0].second->kittyImageId(), 5u);
}

TEST(ImagePlacer, AspectFit) {
    struct Case {
        QSizeF image;
        QRectF rect, expected;
    };
    const Case cases[] = {
        {QSizeF(100, 50), QRectF(0, 0, 100, 100), QRectF(0, 25, 100, 50)},
        {QSizeF(50, 100), QRectF(10, 10, 100, 100), QRectF(35, 10, 50, 100)},
        {QSizeF(0, 50), QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100)},
        {QSizeF(10, 10), QRectF(0, 0, 0, 100), QRectF(0, 0, 0, 100)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImagePlacer::aspectFit(c.image, c.rect), c.expected);
}

namespace {

std::string fixtureBytes(const char *name) {
    QFile file(QStringLiteral(PICTAVO_TERMINAL_FIXTURES "/terminal-graphics/") +
               QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// chafa's recorded pictures, through the pseudo-terminal's path into the view: the sixel bitmap
// (128 × 60 pixels) lands in cell-high strips from the cursor's row, the graphics-protocol
// picture (r=8, c=16) as eight strips of its placement at the cursor's column, and the cursor
// ends below each.
TEST_F(ImagePlacerTest, ChafaStreamsLandTheirStrips) {
    struct Case {
        const char *file;
        std::string before;
        std::int64_t firstRow, rows, col, width;
        bool kitty;
    };
    const Case cases[] = {
        {"chafa-sixels.typescript", "\x1b[2J\x1b[H", 0, 4, 0, 128, false},
        {"chafa-kitty.typescript", "\x1b[2J\x1b[3;5H", 2, 8, 4, 128, true},
    };
    for (const Case &c : cases) {
        const std::string bytes = fixtureBytes(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        feed(c.before);
        // The pictures of the earlier case scroll away with the clear: count only new strips.
        feed(bytes);
        const auto placed = strips();
        std::vector<std::pair<std::int64_t, std::shared_ptr<ViewImageStrip>>> mine;
        for (const auto &p : placed)
            if (p.second && p.second->kittyIsKitty() == c.kitty)
                mine.push_back(p);
        ASSERT_EQ(mine.size(), std::size_t(c.rows)) << c.file;
        for (std::int64_t i = 0; i < c.rows; ++i) {
            const auto &[row, strip] = mine[std::size_t(i)];
            EXPECT_EQ(row, c.firstRow + i) << c.file;
            EXPECT_EQ(strip->col(), c.col) << c.file;
            EXPECT_EQ(strip->pixelWidth(), c.width) << c.file;
            EXPECT_FALSE(strip->image().isNull()) << c.file;
        }
        EXPECT_GT(cursor().second, c.firstRow + c.rows - 1) << c.file;
    }
}

// Twenty Sixel pictures of 10,000 × 9,996 pixels, then text: the pictures are decoded at no
// more than the view's width, off the main thread and without the host lock, so the main thread
// takes a frame's snapshot and turns its event loop while a decode is still under way (held here
// until the checks are done); the rest of the input holds the lock a slice at a time; and the
// text after them shows.
TEST_F(ImagePlacerTest, HugePicturesLeaveTheWindowAnswering) {
    using namespace std::chrono_literals;
    std::string picture = "\x1bPq#0;2;100;0;0#1;2;0;0;100";
    for (int y = 0; y + 6 <= 10000; y += 6)
        picture += "#0!5000~#1!5000~-";
    picture += "\x1b\\";
    std::string stream;
    for (int i = 0; i < 20; ++i)
        stream += picture;
    stream += "after the pictures\x1b[5n";

    // The host's unlocked work, watched: the first decode waits at the gate, inside the span
    // the host gives up its lock for; every decode says on which thread it ran.
    pictavo::test::WatchedGate gate;
    std::atomic<int> decodes{0}, decodesOnMain{0};
    const std::thread::id mainThread = std::this_thread::get_id();
    const auto hostWork = locked([&] { return terminal().hooks().unlockedWorkHook; });
    ASSERT_TRUE(hostWork);
    locked([&] {
        terminal().hooks().unlockedWorkHook = [&, hostWork](const std::function<void()> &body) {
            hostWork([&] {
                if (decodes++ == 0)
                    gate.stopHere();
                decodesOnMain += std::this_thread::get_id() == mainThread;
                body();
            });
        };
    });
    // The parsing, watched: the lock is taken once per slice of the input, so the largest slice
    // is the longest the main thread can wait for it outside a decode.
    const auto parseSlice = binding->host().bytesRunner;
    ASSERT_TRUE(parseSlice);
    std::size_t largestSlice = 0, slices = 0; // on the parser thread, read once it is done
    binding->host().bytesRunner = [&, parseSlice](std::span<const std::uint8_t> bytes) {
        largestSlice = std::max(largestSlice, bytes.size());
        ++slices;
        parseSlice(bytes);
    };
    std::atomic<bool> done{false};
    binding->host().submitBytes(std::vector<std::uint8_t>(stream.begin(), stream.end()),
                                [&] { done = true; });
    const bool reachedGate = eventuallyTrue([&] { return gate.reached(); }, 30000);
    // A decode is under way: the main thread takes the host lock and a frame's snapshot, and
    // its event loop serves a timer.
    bool snapshotTaken = false;
    if (reachedGate)
        snapshotTaken = locked([&] {
            binding->host().takeRenderSnapshotLocked(terminal(), true, nullptr, 1);
            return true;
        });
    bool timerServed = false;
    QTimer::singleShot(0, [&] { timerServed = true; });
    while (reachedGate && !timerServed && gate.held())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const bool openedHere = gate.open();
    EXPECT_TRUE(reachedGate) << "no picture was decoded outside the host lock";
    EXPECT_TRUE(snapshotTaken);
    EXPECT_TRUE(timerServed);
    EXPECT_TRUE(openedHere)
        << "the main thread waited for a picture's decoding";

    const bool parsed = eventuallyTrue([&] { return done.load(); }, 60000);
    locked([&] { terminal().hooks().unlockedWorkHook = hostWork; });
    binding->host().bytesRunner = parseSlice;
    ASSERT_TRUE(parsed) << "still parsing after a minute";
    EXPECT_LE(largestSlice, TerminalHost::sliceSize) << "the input was parsed in larger pieces";
    EXPECT_GE(slices, stream.size() / TerminalHost::sliceSize);
    EXPECT_EQ(decodes.load(), 20) << "every picture is decoded outside the host lock";
    EXPECT_EQ(decodesOnMain.load(), 0) << "a picture was decoded on the main thread";
    const std::string screen = locked([&] {
        Terminal &t = terminal();
        return t.translateBufferLineToString(
            t.activeBuffer(), t.activeBuffer().yBase() + t.activeBuffer().y(), 0, -1);
    });
    EXPECT_NE(screen.find("after the pictures"), std::string::npos) << screen;
    // Each picture came out as wide as the view (640 points), 40 rows of 16.
    const auto placed = strips();
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.back().second->pixelWidth(), 640);
    EXPECT_EQ(placed.back().second->image().pixelColor(10, 8), QColor(Qt::red));
}

// An encoded picture far wider than the view is decoded straight to the view's width (never at
// its full size), and sized on the screen from its own size as before.
TEST_F(ImagePlacerTest, EncodedPictureWiderThanTheViewIsDecodedToItsWidth) {
    QImage picture(4000, 2000, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const std::vector<std::uint8_t> data(png.begin(), png.end());
    struct Case {
        const char *name;
        std::optional<std::int64_t> bound;
        QSize decoded;
    } cases[] = {
        {"no bound", std::nullopt, QSize(4000, 2000)},
        {"wider bound", 5000, QSize(4000, 2000)},
        {"narrower bound", 640, QSize(640, 320)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = ImagePlacer::decodeBounded(data, c.bound);
        EXPECT_EQ(decoded.image.size(), c.decoded);
        EXPECT_EQ(decoded.natural, QSize(4000, 2000));
    }
    // Through the view (640 points wide): sized from its own 4000 × 2000 points all the same.
    locked([&] {
        binding->createImage(terminal(), data, ImageSizeRequest::automatic(),
                             ImageSizeRequest::automatic(), true);
    });
    const auto placed = strips();
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed[0].second->pixelWidth(), 4000);
    EXPECT_EQ(placed[0].second->image().pixelColor(8, 8), QColor(Qt::blue));
}
