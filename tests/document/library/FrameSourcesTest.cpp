#include "EventuallyTrue.h"
#include "LibraryFixture.h"
#include "TestEnvironment.h"

#include "document/library/FrameSourceProvider.h"
#include "document/library/FrameSourceStore.h"
#include "platform/DebugLog.h"

#include <QImage>
#include <algorithm>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

QImage solid(int w, int h, QColor color) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}

class FrameSourcesTest : public test::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        fs::remove_all(FrameSourceStore::dir());
    }
    fs::path picture(const std::string &name, QColor color, int w = 40, int h = 20) {
        const fs::path p = outside / name;
        fs::create_directories(p.parent_path());
        EXPECT_TRUE(solid(w, h, color).save(QString::fromStdString(p.string()), "PNG"));
        return p;
    }
    std::vector<std::string> storedNames() {
        std::vector<std::string> names;
        for (const auto &url : FrameSourceStore::userImageURLs())
            names.push_back(url.filename().string());
        return names;
    }
};

TEST_F(FrameSourcesTest, AddedPicturesGetStableContentNamesAndNeverReplaceEachOther) {
    const auto red = picture("a/bg.png", Qt::red);
    const auto blue = picture("b/bg.png", Qt::blue);
    ASSERT_TRUE(FrameSourceStore::addImage(red));
    ASSERT_TRUE(FrameSourceStore::addImage(red)); // the same picture again: no second copy
    ASSERT_EQ(storedNames().size(), 1u);
    const std::string redName = storedNames()[0];
    EXPECT_EQ(redName.rfind("wp-", 0), 0u);
    EXPECT_EQ(redName.substr(redName.size() - 7), "-bg.png");

    ASSERT_TRUE(FrameSourceStore::addImage(blue)); // same file name, other picture
    const auto names = storedNames();
    ASSERT_EQ(names.size(), 2u);
    for (const auto &url : FrameSourceStore::userImageURLs()) {
        const QImage img(QString::fromStdString(url.string()));
        const QRgb px = img.pixel(0, 0);
        EXPECT_EQ(url.filename() == redName ? qRed(px) : qBlue(px), 255) << url;
    }
    // The name depends on the contents only: a fresh folder gives the same name again.
    fs::remove_all(FrameSourceStore::dir());
    ASSERT_TRUE(FrameSourceStore::addImage(picture("c/bg.png", Qt::red)));
    EXPECT_EQ(storedNames(), std::vector<std::string>{redName});

    EXPECT_FALSE(FrameSourceStore::addImage(outside / "missing.png"));
    writeFile(outside / "x.bmp", "BM");
    EXPECT_FALSE(FrameSourceStore::addImage(outside / "x.bmp"));
}

TEST_F(FrameSourcesTest, ListsAcceptedPicturesInCodePointOrderAndRemovesOnlyItsOwn) {
    const fs::path dir = FrameSourceStore::dir();
    for (const char *name : {"b.PNG", "B.jpg", "a.gif", "x.bmp", ".hidden.png", "notes.txt"})
        writeFile(dir / name);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"B.jpg", "a.gif", "b.PNG"}));
    writeFile(outside / "keep.png", "keep");
    writeFile(dir.parent_path() / "keep.png", "keep");
    FrameSourceStore::remove(outside / "keep.png");
    FrameSourceStore::remove(dir / ".." / "keep.png");
    EXPECT_TRUE(fs::exists(outside / "keep.png"));
    EXPECT_TRUE(fs::exists(dir.parent_path() / "keep.png"));
    FrameSourceStore::remove(dir / "a.gif");
    EXPECT_FALSE(fs::exists(dir / "a.gif"));
}

TEST_F(FrameSourcesTest, WallpaperComesFirstAndIsAbsentUntilKnown) {
    FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; });
    ASSERT_TRUE(FrameSourceStore::addImage(picture("user.png", Qt::green)));
    const auto sources = provider.sources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0].isDesktop);
    EXPECT_EQ(sources[0].id, "desktop");
    EXPECT_FALSE(sources[0].url);
    EXPECT_FALSE(sources[1].isDesktop);

    EXPECT_FALSE(provider.thumbnail(sources[0], {77.333, 46}));
    for (const int index : {0, 2, -1})
        EXPECT_FALSE(provider.fullImage(index)) << index;
    EXPECT_FALSE(provider.baseCI(0));
    ASSERT_TRUE(provider.fullImage(1));
    EXPECT_EQ(provider.fullImage(1)->pixelColor(0, 0), QColor(Qt::green));

    provider.setDesktopWallpaper(solid(8, 8, Qt::red));
    for (const int index : {0, 2, -1})
        EXPECT_EQ(provider.fullImage(index)->pixelColor(0, 0), QColor(Qt::red)) << index;
    EXPECT_FALSE(provider.baseCI(2));
    EXPECT_FALSE(provider.baseCI(-1));
}

TEST_F(FrameSourcesTest, NewWallpaperReplacesOnlyDesktopThumbnailsAndBases) {
    FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; });
    ASSERT_TRUE(FrameSourceStore::addImage(picture("user.png", Qt::green)));
    provider.setDesktopWallpaper(solid(8, 8, Qt::red));
    const auto sources = provider.sources();
    const auto thumb = provider.thumbnail(sources[0], {77.333, 46});
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), QSize(78, 46));
    EXPECT_EQ(thumb->pixelColor(39, 23), QColor(Qt::red));
    EXPECT_EQ(thumb->pixelColor(0, 0).alpha(), 0); // outside the rounded corner
    ASSERT_TRUE(provider.thumbnail(sources[1], {20, 20}));
    ASSERT_TRUE(provider.baseCI(1));

    provider.setDesktopWallpaper(solid(8, 8, Qt::blue));
    EXPECT_EQ(provider.thumbnail(sources[0], {77, 46})->pixelColor(39, 23), QColor(Qt::blue));
    EXPECT_EQ(provider.baseCI(0)->image.pixelColor(0, 0), QColor(Qt::blue));
    // The user image's entries stay cached even after its file is gone.
    fs::remove(*sources[1].url);
    EXPECT_TRUE(provider.thumbnail(sources[1], {20, 20}));
}

TEST_F(FrameSourcesTest, BlurBasesScaleDownPastFourteenHundredPixels) {
    FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; });
    struct Case {
        int w, h;
        double scale;
        QSize scaled;
    };
    const Case cases[] = {{1400, 700, 1.0, {1400, 700}},
                          {2800, 1000, 0.5, {1400, 500}},
                          {100, 2800, 0.5, {50, 1400}}};
    for (const auto &c : cases) {
        provider.setDesktopWallpaper(solid(c.w, c.h, Qt::gray));
        const auto base = provider.baseCI(0);
        ASSERT_TRUE(base);
        EXPECT_DOUBLE_EQ(base->scale, c.scale);
        EXPECT_EQ(base->image.size(), c.scaled);
        EXPECT_EQ(base->extent, QRectF(QPointF(0, 0), QSizeF(c.scaled)));
        EXPECT_EQ(base->pointSize, QSizeF(c.w, c.h));
    }
}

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
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(captures, 1);
    ASSERT_TRUE(provider.desktopWallpaper());
    EXPECT_EQ(provider.fullImage(0)->pixelColor(0, 0), QColor(Qt::yellow));

    // Nothing found: no completion, and the request ends.
    FrameSourceProvider nothing([] { return std::nullopt; }, [] { return std::nullopt; });
    bool called = false;
    nothing.requestDesktopWallpaper([&] { called = true; });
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FrameSourceProvider provider([] { return std::nullopt; }, c.file);
        const std::string marker = std::string("test: wallpaper requests for ") + c.what;
        DebugLog::log(marker);
        for (int i = 0; i < 3; ++i) {
            provider.requestDesktopWallpaper([] {});
            ASSERT_TRUE(test::eventuallyTrue([&] { return !provider.desktopRequesting(); }));
        }
        const std::string all = DebugLog::tail();
        const std::size_t from = all.rfind(marker);
        ASSERT_NE(from, std::string::npos);
        const std::string logged = all.substr(from + marker.size());
        std::size_t lines = 0;
        for (std::size_t at = logged.find("frames: no wallpaper picture"); at != std::string::npos;
             at = logged.find("frames: no wallpaper picture", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << logged;
        EXPECT_NE(logged.find(c.says), std::string::npos) << logged;
        EXPECT_TRUE(
            std::all_of(logged.begin(), logged.end(), [](unsigned char ch) { return ch < 0x80; }))
            << "a line not in English: " << logged;
    }
}

} // namespace
} // namespace pictavo
