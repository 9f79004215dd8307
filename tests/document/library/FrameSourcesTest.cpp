/*
 * Checks the store that keeps background pictures as files, and the provider that lists them after
 * a desktop entry and turns them into thumbnails, full images and blur bases. Providers are built
 * from two functions, one that may give a wallpaper image and one that may give a wallpaper file,
 * and in some tests from a picture reader that counts its calls. The asynchronous tests ask first,
 * poll until the request or read has ended, and only then check pixels and counts. Log checks
 * write a marker first and look only at what follows it.
 */
#include "CountedPictureReads.h"
#include "EventuallyTrue.h"
#include "LibraryFixture.h"
#include "TestEnvironment.h"

#include "document/library/FrameSourceProvider.h"
#include "document/library/FrameSourceStore.h"
#include "platform/DebugLog.h"

#include <QImage>
#include <algorithm>
#include <fstream>
#include <future>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// One colour throughout, so a single sampled pixel tells which picture came back, even after it
// was scaled.
QImage solid(int w, int h, QColor color) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}

// Source 0 is the desktop entry, so with an emptied store the first picture a test adds is source
// 1. The tests rely on that index.
class FrameSourcesTest : public test::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        // Pictures left in the store would shift the indices and counts below. remove_all accepts
        // a directory that does not exist.
        fs::remove_all(FrameSourceStore::dir());
    }
    // The name may hold a folder, as in "a/bg.png" and "b/bg.png", which gives two files that
    // share a file name. A failed save is reported, but the path is returned all the same.
    fs::path picture(const std::string &name, QColor color, int w = 40, int h = 20) {
        const fs::path p = outside / name;
        fs::create_directories(p.parent_path());
        EXPECT_TRUE(solid(w, h, color).save(QString::fromStdString(p.string()), "PNG"));
        return p;
    }
    // Keeps the order in which the store lists its files, without sorting, so that a comparison
    // also checks the store's own order.
    std::vector<std::string> storedNames() {
        std::vector<std::string> names;
        for (const auto &url : FrameSourceStore::userImageURLs())
            names.push_back(url.filename().string());
        return names;
    }
};

// Follows one file name through four additions: red, red again, blue, then red into an emptied
// store. The stored name has to tell the contents apart while still ending in the name the user
// knows.
TEST_F(FrameSourcesTest, AddedPicturesGetStableContentNamesAndNeverReplaceEachOther) {
    const auto red = picture("a/bg.png", Qt::red);
    const auto blue = picture("b/bg.png", Qt::blue);
    ASSERT_TRUE(FrameSourceStore::addImage(red));
    ASSERT_TRUE(FrameSourceStore::addImage(red)); // the same picture again: no second copy
    ASSERT_EQ(storedNames().size(), 1u);
    const std::string redName = storedNames()[0];
    // rfind with start 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(redName.rfind("wp-", 0), 0u);
    // "-bg.png" has seven characters, hence the last seven of the name.
    EXPECT_EQ(redName.substr(redName.size() - 7), "-bg.png");

    ASSERT_TRUE(FrameSourceStore::addImage(blue)); // same file name, other picture
    const auto names = storedNames();
    ASSERT_EQ(names.size(), 2u);
    // Reads both files back: the one under the first name must still be red, and the other blue.
    // Two names alone would not show that the first file kept its contents.
    for (const auto &url : FrameSourceStore::userImageURLs()) {
        const QImage img(QString::fromStdString(url.string()));
        const QRgb px = img.pixel(0, 0);
        EXPECT_EQ(url.filename() == redName ? qRed(px) : qBlue(px), 255) << url;
    }
    // The name depends on the contents only: a fresh folder gives the same name again.
    fs::remove_all(FrameSourceStore::dir());
    ASSERT_TRUE(FrameSourceStore::addImage(picture("c/bg.png", Qt::red)));
    EXPECT_EQ(storedNames(), std::vector<std::string>{redName});

    // A source that does not exist and a .bmp file are both refused by returning false, not by
    // throwing.
    EXPECT_FALSE(FrameSourceStore::addImage(outside / "missing.png"));
    writeFile(outside / "x.bmp", "BM");
    EXPECT_FALSE(FrameSourceStore::addImage(outside / "x.bmp"));
}

// Covers the two ways the store treats its directory: which files in it count as pictures, and
// which paths it agrees to delete.
TEST_F(FrameSourcesTest, ListsAcceptedPicturesInCodePointOrderAndRemovesOnlyItsOwn) {
    const fs::path dir = FrameSourceStore::dir();
    for (const char *name : {"b.PNG", "B.jpg", "a.gif", "x.bmp", ".hidden.png", "notes.txt"})
        writeFile(dir / name);
    // Upper case sorts before lower case ('B' is 0x42, 'a' is 0x61), so "B.jpg" leads. The
    // extension matches in either case, as "b.PNG" shows, while the dot file, the .bmp and the
    // .txt are left out.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"B.jpg", "a.gif", "b.PNG"}));
    writeFile(outside / "keep.png", "keep");
    writeFile(dir.parent_path() / "keep.png", "keep");
    FrameSourceStore::remove(outside / "keep.png");
    // This path starts with the store's directory but resolves to a file beside it. Comparing only
    // the beginning of the path would delete that file.
    FrameSourceStore::remove(dir / ".." / "keep.png");
    EXPECT_TRUE(fs::exists(outside / "keep.png"));
    EXPECT_TRUE(fs::exists(dir.parent_path() / "keep.png"));
    FrameSourceStore::remove(dir / "a.gif");
    EXPECT_FALSE(fs::exists(dir / "a.gif"));
}

// The same indices are asked before and after a wallpaper is set, to show which of them fall back
// to it.
TEST_F(FrameSourcesTest, WallpaperComesFirstAndIsAbsentUntilKnown) {
    FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; });
    ASSERT_TRUE(FrameSourceStore::addImage(picture("user.png", Qt::green)));
    const auto sources = provider.sources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0].isDesktop);
    EXPECT_EQ(sources[0].id, "desktop");
    // The desktop entry names no file; its picture is held by the provider.
    EXPECT_FALSE(sources[0].url);
    EXPECT_FALSE(sources[1].isDesktop);

    EXPECT_FALSE(provider.thumbnail(sources[0], {77.333, 46}));
    // With two sources, 0 is the desktop, 2 is just past the end and -1 lies before the start.
    // fullImage answers all three with the wallpaper, so there is nothing to give until one is
    // set.
    for (const int index : {0, 2, -1})
        EXPECT_FALSE(provider.fullImage(index)) << index;
    EXPECT_FALSE(provider.baseCI(0));
    ASSERT_TRUE(provider.fullImage(1));
    EXPECT_EQ(provider.fullImage(1)->pixelColor(0, 0), QColor(Qt::green));

    provider.setDesktopWallpaper(solid(8, 8, Qt::red));
    for (const int index : {0, 2, -1})
        EXPECT_EQ(provider.fullImage(index)->pixelColor(0, 0), QColor(Qt::red)) << index;
    // Unlike fullImage, baseCI does not fall back for an index out of range, even though a
    // wallpaper is now set.
    EXPECT_FALSE(provider.baseCI(2));
    EXPECT_FALSE(provider.baseCI(-1));
}

// Fills the cache for both sources, then changes the wallpaper: the desktop's entries must change
// colour while the user picture's thumbnail stays usable.
TEST_F(FrameSourcesTest, NewWallpaperReplacesOnlyDesktopThumbnailsAndBases) {
    FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; });
    ASSERT_TRUE(FrameSourceStore::addImage(picture("user.png", Qt::green)));
    provider.setDesktopWallpaper(solid(8, 8, Qt::red));
    const auto sources = provider.sources();
    const auto thumb = provider.thumbnail(sources[0], {77.333, 46});
    ASSERT_TRUE(thumb);
    // A fractional size is rounded up: 77.333 becomes 78, where rounding to the nearest would give
    // 77. The pixel at 39, 23 is then the middle.
    EXPECT_EQ(thumb->size(), QSize(78, 46));
    EXPECT_EQ(thumb->pixelColor(39, 23), QColor(Qt::red));
    EXPECT_EQ(thumb->pixelColor(0, 0).alpha(), 0); // outside the rounded corner
    // Made before the wallpaper changes and at the size asked for again at the end, when the file
    // is gone and only a cached thumbnail can answer.
    ASSERT_TRUE(provider.thumbnail(sources[1], {20, 20}));
    ASSERT_TRUE(provider.baseCI(1));

    provider.setDesktopWallpaper(solid(8, 8, Qt::blue));
    EXPECT_EQ(provider.thumbnail(sources[0], {77, 46})->pixelColor(39, 23), QColor(Qt::blue));
    EXPECT_EQ(provider.baseCI(0)->image.pixelColor(0, 0), QColor(Qt::blue));
    // The user image's entries stay cached even after its file is gone.
    fs::remove(*sources[1].url);
    EXPECT_TRUE(provider.thumbnail(sources[1], {20, 20}));
}

// The limit applies to the longer side, whichever it is, and a picture exactly at the limit is
// left as it is.
TEST_F(FrameSourcesTest, BlurBasesScaleDownPastFourteenHundredPixels) {
    FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; });
    struct Case {
        int w, h;
        double scale;
        QSize scaled;
    };
    // The scale is 1400 divided by the longer side: 2800x1000 gives 0.5 and 1400x500, and 100x2800
    // gives 0.5 and 50x1400. 1400x700 keeps scale 1.
    const Case cases[] = {{1400, 700, 1.0, {1400, 700}},
                          {2800, 1000, 0.5, {1400, 500}},
                          {100, 2800, 0.5, {50, 1400}}};
    for (const auto &c : cases) {
        // A new wallpaper replaces the base of index 0, so one provider can serve every case.
        provider.setDesktopWallpaper(solid(c.w, c.h, Qt::gray));
        const auto base = provider.baseCI(0);
        ASSERT_TRUE(base);
        EXPECT_DOUBLE_EQ(base->scale, c.scale);
        EXPECT_EQ(base->image.size(), c.scaled);
        // The extent is measured in the reduced picture's pixels, while pointSize keeps the size
        // before reduction. Code that uses a base must not mix the two.
        EXPECT_EQ(base->extent, QRectF(QPointF(0, 0), QSizeF(c.scaled)));
        EXPECT_EQ(base->pointSize, QSizeF(c.w, c.h));
    }
}

// The image function is tried and gives nothing, so the picture has to come from the file. The
// counters show how often the provider asked and how often it answered.
TEST_F(FrameSourcesTest, WallpaperRequestFallsBackToThePictureFileAndIgnoresRepeats) {
    const fs::path file = picture("wall.png", Qt::yellow);
    int captures = 0;
    FrameSourceProvider provider(
        [&]() -> std::optional<QImage> {
            ++captures;
            return std::nullopt;
        },
        [file] { return std::optional<fs::path>(file); });
    int completions = 0;
    provider.requestDesktopWallpaper([&] { ++completions; });
    EXPECT_TRUE(provider.desktopRequesting());
    provider.requestDesktopWallpaper([&] { ++completions; }); // ignored while one runs
    EXPECT_TRUE(test::eventuallyTrue([&] { return !provider.desktopRequesting(); }));
    // The second request is dropped, not queued: its callback never runs, and the image function
    // was called just once.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(captures, 1);
    ASSERT_TRUE(provider.desktopWallpaper());
    EXPECT_EQ(provider.fullImage(0)->pixelColor(0, 0), QColor(Qt::yellow));

    // Nothing found: no completion, and the request ends.
    FrameSourceProvider nothing([] { return std::nullopt; }, [] { return std::nullopt; });
    bool called = false;
    nothing.requestDesktopWallpaper([&] { called = true; });
    // The callback reports only a picture that was found, so the end of this request can be seen
    // only through desktopRequesting(). The next line checks the outcome, so the result of the
    // wait is not needed.
    test::eventuallyTrue([&] { return !nothing.desktopRequesting(); });
    EXPECT_FALSE(nothing.desktopRequesting());
    EXPECT_FALSE(called);
    EXPECT_FALSE(nothing.desktopWallpaper());
}

// A wallpaper that cannot be found is told once in the diagnostic log, in English, naming what
// was tried on this desktop; a picture found later resets it.
TEST_F(FrameSourcesTest, AMissingWallpaperIsLoggedOnceNamingWhatWasTried) {
    const fs::path missing = test::tempHome() / "no such wallpaper.jpg";
    const struct {
        const char *what;
        std::function<std::optional<fs::path>()> file;
        const char *says;
    } cases[] = {
        {"no file named", [] { return std::nullopt; },
         "the root window publishes no background pixmap (_XROOTPMAP_ID) and the desktop names "
         "no wallpaper file"},
        {"an unreadable file", [missing] { return std::optional<fs::path>(missing); },
         "cannot be read"},
    };
    // Every case gets its own provider and three requests, so a repeated message would show up as
    // a count of two or three.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FrameSourceProvider provider([] { return std::nullopt; }, c.file);
        // The log may hold lines of earlier tests; the marker separates this case's lines from
        // them.
        const std::string marker = std::string("test: wallpaper requests for ") + c.what;
        DebugLog::log(marker);
        for (int i = 0; i < 3; ++i) {
            provider.requestDesktopWallpaper([] {});
            // Each request has to end before the next, because one made while another runs is
            // ignored and the loop would then try only once.
            ASSERT_TRUE(test::eventuallyTrue([&] { return !provider.desktopRequesting(); }));
        }
        const std::string all = DebugLog::tail();
        const std::size_t from = all.rfind(marker);
        ASSERT_NE(from, std::string::npos);
        const std::string logged = all.substr(from + marker.size());
        std::size_t lines = 0;
        // Moving on by one character from each match finds the next one, until npos ends the loop.
        for (std::size_t at = logged.find("frames: no wallpaper picture"); at != std::string::npos;
             at = logged.find("frames: no wallpaper picture", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << logged;
        EXPECT_NE(logged.find(c.says), std::string::npos) << logged;
        // Text in plain ASCII stands for English here. The parameter is unsigned because a byte
        // from 0x80 up would be negative in a signed char and pass the comparison.
        EXPECT_TRUE(
            std::all_of(logged.begin(), logged.end(), [](unsigned char ch) { return ch < 0x80; }))
            << "a line not in English: " << logged;
    }
}

// How many times `needle` occurs in the diagnostic log after `marker`.
std::size_t loggedSince(const std::string &marker, const std::string &needle) {
    // Without the marker in the log's tail the result is 0, so older lines are never counted as
    // new. The search begins at the marker itself, so the needle must not occur in the marker's
    // text.
    const std::string all = DebugLog::tail();
    const std::size_t from = all.rfind(marker);
    if (from == std::string::npos)
        return 0;
    std::size_t n = 0;
    for (std::size_t at = all.find(needle, from); at != std::string::npos;
         at = all.find(needle, at + 1))
        ++n;
    return n;
}

// QImage's == also compares the pixel format, so both sides are brought to one format before their
// pixels are compared.
QImage argb(const QImage &image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A picture asked for without waiting is decoded on a worker, never on the asking thread: the
// asks give nothing at once, and they share one read. Once it landed, each way of asking
// (thumbnail, full image, blur base) hears of it once and then has the file's pixels.
TEST_F(FrameSourcesTest, AUserPictureAskedForLaterIsReadOnceOnAWorkerAndTellsItsArrival) {
    // The gate keeps the read from finishing until open(), so all three asks below meet a picture
    // still being read. The gate and the counter are declared before the provider and so are
    // destroyed after it.
    test::WatchedGate gate(std::chrono::seconds(20));
    test::CountedPictureReads reads;
    reads.gate = &gate;
    FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; },
                                 reads.read());
    ASSERT_TRUE(FrameSourceStore::addImage(picture("photo.png", Qt::darkCyan, 60, 30)));
    const auto sources = provider.sources();
    ASSERT_EQ(sources.size(), 2u);
    // Decoded straight from the stored file, past the provider, as the reference for the three
    // results below.
    const QImage file(QString::fromStdString(sources[1].url->string()));
    ASSERT_FALSE(file.isNull());

    int gridArrivals = 0, cardArrivals = 0;
    // One fetch serves the thumbnail and the full image, the other the blur base. Three asks
    // therefore give two arrivals, one for each fetch.
    const auto grid = FrameSourceProvider::Fetch::later([&] { ++gridArrivals; });
    const auto card = FrameSourceProvider::Fetch::later([&] { ++cardArrivals; });
    EXPECT_FALSE(provider.thumbnail(sources[1], {77.333, 46}, grid));
    EXPECT_FALSE(provider.fullImage(1, grid));
    EXPECT_FALSE(provider.baseCI(1, card));
    EXPECT_TRUE(provider.reading(sources[1].id));
    ASSERT_TRUE(gate.open()) << "a read ran on the asking thread, which waited for it";
    ASSERT_TRUE(test::eventuallyTrue([&] { return !provider.reading(sources[1].id); }));
    EXPECT_EQ(reads.onMain, 0);
    EXPECT_EQ(reads.elsewhere, 1) << "one read for every ask while it ran";
    EXPECT_EQ(gridArrivals, 1) << "once for a fetch, however many pictures it asked for";
    EXPECT_EQ(cardArrivals, 1);

    const auto thumb = provider.thumbnail(sources[1], {77.333, 46}, grid);
    ASSERT_TRUE(thumb);
    // The expected thumbnail is made from the reference picture at the same fractional size, so
    // rounding and rounded corners agree.
    EXPECT_EQ(*thumb, FrameSourceProvider::aspectFillThumb(file, {77.333, 46}));
    // A fetch without a callback still gets a picture that is already in memory.
    const auto full = provider.fullImage(1, FrameSourceProvider::Fetch::later());
    ASSERT_TRUE(full);
    EXPECT_EQ(argb(*full), argb(file));
    const auto base = provider.baseCI(1, card);
    ASSERT_TRUE(base);
    EXPECT_EQ(argb(base->image), argb(file));
    EXPECT_EQ(reads.all(), 1);
    EXPECT_EQ(gridArrivals + cardArrivals, 2) << "nothing more to tell";
}

// A picture that cannot be read gives nothing, says why in the diagnostic log once, in English,
// and is not read again however often the grids and the card ask, until its file changes.
TEST_F(FrameSourcesTest, AnUnreadablePictureIsToldOnceAndNotReadAgainUntilItChanges) {
    const struct {
        const char *what;
        std::string bytes;
        const char *says;
    } cases[] = {
        {"not a picture", "plain text, no picture at all", "it is not a PNG, JPEG"},
        {"too many pixels",
         [] {
             // A bitmap header of 12000 x 12000 pixels.
             std::string s(54, '\0');
             // Stores the number low byte first, as bitmap headers require: 12000 is 0x2EE0, so
             // the bytes are E0, 2E, 00, 00.
             const auto put32 = [&](int at, std::uint32_t v) {
                 for (int i = 0; i < 4; ++i)
                     s[std::size_t(at + i)] = char((v >> (8 * i)) & 0xff);
             };
             s[0] = 'B';
             s[1] = 'M';
             // The file header takes 14 bytes and the info header 40, so 54 is both the file's
             // size and the offset where pixels would start. The file ends there: only its claimed
             // size can be the reason for the refusal.
             put32(2, 54);
             put32(10, 54);
             put32(14, 40);
             put32(18, 12000);
             put32(22, 12000);
             // One plane and 24 bits a pixel. Both are two-byte fields whose high byte is already
             // zero.
             s[26] = 1;
             s[28] = 24;
             return s;
         }(),
         "it is 12000x12000 pixels"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(FrameSourceStore::dir());
        test::CountedPictureReads reads;
        FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; },
                                     reads.read());
        // Written directly into the store, since addImage may refuse such a file. The stream
        // creates no folders, so the directory removed above has to exist again by now.
        const fs::path file = FrameSourceStore::dir() / "broken.png";
        std::ofstream(file, std::ios::binary) << c.bytes;
        const auto sources = provider.sources();
        ASSERT_EQ(sources.size(), 2u);
        const std::string marker = std::string("test: an unreadable picture, ") + c.what;
        DebugLog::log(marker);
        int arrivals = 0;
        // Every round uses a new fetch and waits for reading to end. Rounds two and three would
        // start another read if the failure were not remembered.
        for (int i = 0; i < 3; ++i) {
            const auto fetch = FrameSourceProvider::Fetch::later([&] { ++arrivals; });
            EXPECT_FALSE(provider.thumbnail(sources[1], {20, 20}, fetch));
            EXPECT_FALSE(provider.baseCI(1, fetch));
            ASSERT_TRUE(test::eventuallyTrue([&] { return !provider.reading(sources[1].id); }));
        }
        // One that must have the pixels gets nothing either, without reading again.
        EXPECT_FALSE(provider.fullImage(1));
        EXPECT_EQ(reads.all(), 1);
        // A failed read calls no one back; a caller that waits for an arrival would wait for good.
        EXPECT_EQ(arrivals, 0);
        const std::string line =
            "frames: the background picture " + file.string() + " cannot be read: ";
        // Two counts together: one line about this file in all, and one that gives the expected
        // reason, so it is the same line.
        EXPECT_EQ(loggedSince(marker, line), 1u) << DebugLog::tail();
        EXPECT_EQ(loggedSince(marker, line + c.says), 1u) << DebugLog::tail();
        const std::string logged = DebugLog::tail().substr(DebugLog::tail().rfind(marker));
        EXPECT_TRUE(
            std::all_of(logged.begin(), logged.end(), [](unsigned char ch) { return ch < 0x80; }))
            << "a line not in English: " << logged;

        // The file replaced by a picture is read again.
        ASSERT_TRUE(solid(30, 30, Qt::magenta).save(QString::fromStdString(file.string()), "PNG"));
        // The changed file makes the provider forget the failure, but the ask itself still returns
        // nothing and the picture arrives later.
        const auto fetch = FrameSourceProvider::Fetch::later([&] { ++arrivals; });
        EXPECT_FALSE(provider.thumbnail(sources[1], {20, 20}, fetch));
        ASSERT_TRUE(test::eventuallyTrue([&] { return arrivals == 1; }));
        EXPECT_EQ(provider.fullImage(1)->pixelColor(5, 5), QColor(Qt::magenta));
        // One read that failed and one that succeeded; the fullImage call just above was answered
        // from memory.
        EXPECT_EQ(reads.all(), 2);
    }
}

// Those that must have the pixels (exports, renders for output) get the picture: read on their
// own thread when nobody reads it, or, when a worker reads it already, once that read landed,
// without reading the file a second time.
TEST_F(FrameSourcesTest, AReaderThatMustHaveThePictureGetsItWithoutASecondRead) {
    // Both blocks use this stored file, each with a provider of its own, so the second starts with
    // nothing in memory.
    ASSERT_TRUE(FrameSourceStore::addImage(picture("wanted.png", Qt::darkMagenta, 50, 40)));
    {
        SCOPED_TRACE("nobody reads it");
        test::CountedPictureReads reads;
        FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; },
                                     reads.read());
        // Without a fetch the call waits and returns the pixels themselves.
        const auto full = provider.fullImage(1);
        ASSERT_TRUE(full);
        EXPECT_EQ(full->pixelColor(3, 3), QColor(Qt::darkMagenta));
        EXPECT_EQ(reads.all(), 1);
        EXPECT_FALSE(provider.reading(provider.sources()[1].id));
    }
    {
        SCOPED_TRACE("a worker reads it");
        test::WatchedGate gate(std::chrono::seconds(20));
        test::CountedPictureReads reads;
        reads.gate = &gate;
        FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; },
                                     reads.read());
        const std::string id = provider.sources()[1].id;
        int arrivals = 0;
        EXPECT_FALSE(provider.fullImage(1, FrameSourceProvider::Fetch::later([&] { ++arrivals; })));
        // The worker has to be inside the read before the export starts. Otherwise the export
        // could come first and the case of joining a running read would not be tested.
        ASSERT_TRUE(test::eventuallyTrue([&] { return gate.reached(); }));
        // An export on a thread of its own.
        auto exported = std::async(std::launch::async, [&] { return provider.baseCI(1); });
        // Has to come before get(), which would otherwise wait for an export that waits for the
        // gate. Whether the export is already waiting or asks after the read has landed, one read
        // is enough.
        EXPECT_TRUE(gate.open());
        const auto base = exported.get();
        ASSERT_TRUE(base);
        EXPECT_EQ(base->image.pixelColor(3, 3), QColor(Qt::darkMagenta));
        EXPECT_EQ(reads.all(), 1);
        ASSERT_TRUE(test::eventuallyTrue([&] { return !provider.reading(id); }));
        EXPECT_EQ(arrivals, 1) << "the asker that did not wait is told all the same";
    }
}

// Reducing a large picture for blurring takes a while too: asked for without waiting, it runs on
// a worker even when the picture was read already, and the base arrives like the picture. The
// wallpaper, already in memory and as large as the screens, is reduced where it is asked for.
TEST_F(FrameSourcesTest, ABlurBaseAskedForLaterIsMadeOnAWorker) {
    test::CountedPictureReads reads;
    FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; },
                                 reads.read());
    ASSERT_TRUE(FrameSourceStore::addImage(picture("wide.png", Qt::darkYellow, 2800, 700)));
    // Reads the picture now, so that only the reduction is left to do for the blur base.
    ASSERT_TRUE(provider.fullImage(1));
    int arrivals = 0;
    const auto fetch = FrameSourceProvider::Fetch::later([&] { ++arrivals; });
    EXPECT_FALSE(provider.baseCI(1, fetch));
    ASSERT_TRUE(test::eventuallyTrue([&] { return arrivals == 1; }));
    // The same fetch, asked again after its arrival, now gets the base: 2800x700 at scale 0.5 is
    // 1400x350.
    const auto base = provider.baseCI(1, fetch);
    ASSERT_TRUE(base);
    EXPECT_DOUBLE_EQ(base->scale, 0.5);
    EXPECT_EQ(base->image.size(), QSize(1400, 350));
    EXPECT_EQ(base->image.pixelColor(10, 10), QColor(Qt::darkYellow));
    // The reduction used the picture in memory; the file was not opened for it again.
    EXPECT_EQ(reads.all(), 1);

    provider.setDesktopWallpaper(solid(2800, 100, Qt::gray));
    // Given at once, although the fetch would allow a later answer: 2800x100 is halved to 1400x50
    // within the call.
    const auto desktop = provider.baseCI(0, fetch);
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->image.size(), QSize(1400, 50));
}

} // namespace
} // namespace pictavo
