#include "EventuallyTrue.h"
#include "LibraryFixture.h"

#include "document/library/BackdropFileRead.h"
#include "document/library/FrameSourceProvider.h"
#include "platform/DebugLog.h"

#include <QImage>
#include <QtEndian>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// A Windows bitmap header (24 bits a pixel) claiming `w` x `h` pixels, followed by no pixels.
std::string bitmapHeader(qint32 w, qint32 h) {
    std::string s(54, '\0');
    const auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, s.data() + at); };
    s[0] = 'B';
    s[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    qToLittleEndian(quint16(1), s.data() + 26);
    qToLittleEndian(quint16(24), s.data() + 28);
    return s;
}

class BackdropFileReadTest : public test::LibraryFixture {
protected:
    fs::path write(const std::string &name, const std::string &bytes) const {
        const fs::path p = outside / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return p;
    }
    // A picture of noise, so that its compressed data fills most of the file.
    fs::path png(const std::string &name, int w, int h) const {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(
                    x, y, qRgb((x * 73 + y * 151) % 256, (x * y * 31) % 256, (x ^ y) * 7 % 256));
        const fs::path p = outside / name;
        EXPECT_TRUE(image.save(QString::fromStdString(p.string()), "PNG"));
        return p;
    }
};

// What a desktop's settings may name as its wallpaper, read or refused with the reason. Each
// refusal happens before any pixel is decoded; formats are told by their first bytes, so an SVG
// or an XPM (which Qt's plugins would render) is no wallpaper whatever its name.
TEST_F(BackdropFileReadTest, ReadsOnlyBoundedPicturesOfWallpaperFormats) {
    const fs::path fine = png("fine.png", 90, 60);
    const fs::path svg = write("drawing.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                              "width=\"64\" height=\"64\"><rect width=\"64\" "
                                              "height=\"64\" fill=\"red\"/></svg>");
    const fs::path xpm = write("icon.jpg", "/* XPM */\nstatic const char *x[] = {\n\"2 2 1 1\",\n"
                                           "\"a c #ff0000\",\n\"aa\",\n\"aa\"};\n");
    const fs::path wide = write("wide.bmp", bitmapHeader(12000, 12000));
    const fs::path justOver = write("over.bmp", bitmapHeader(6400, 6400));
    const fs::path tooLong = write("long.bmp", bitmapHeader(40000, 1));
    const std::string pngBytes = [&] {
        std::ifstream in(fine, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const fs::path cut = write("cut.png", pngBytes.substr(0, pngBytes.size() * 3 / 4));
    // Larger than the read limit, without taking the disk: the file is sparse.
    const fs::path huge = write("huge.png", pngBytes);
    ASSERT_EQ(::truncate(huge.c_str(), off_t(BackdropFileRead::maxFileBytes + 1)), 0);
    const fs::path fifo = outside / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(outside / "folder.jpg");

    ASSERT_TRUE(BackdropFileRead::read(fine));
    EXPECT_EQ(BackdropFileRead::read(fine)->size(), QSize(90, 60));
    const struct {
        fs::path file;
        const char *says;
    } refused[] = {
        {svg, "it is not a PNG, JPEG, WebP, TIFF, BMP or GIF picture"},
        {xpm, "it is not a PNG, JPEG, WebP, TIFF, BMP or GIF picture"},
        {wide, "it is 12000x12000 pixels, more than the 40000000 read"},
        {justOver, "it is 6400x6400 pixels, more than the 40000000 read"},
        {tooLong, "it is 40000x1 pixels"},
        {cut, "it cannot be decoded"},
        {huge, "it is larger than the 268435456 bytes read"},
        {fifo, "it is not a regular file"},
        {outside / "folder.jpg", "it is not a regular file"},
        {outside / "missing.png", "it is unreadable"},
    };
    for (const auto &c : refused) {
        std::string why;
        EXPECT_FALSE(BackdropFileRead::read(c.file, &why)) << c.file;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.file << ": " << why;
    }
}

// A wallpaper file that is refused leaves the framing with its fallback backdrop and says why
// in the diagnostic log; the user's own pictures are read under the same limits.
TEST_F(BackdropFileReadTest, ARefusedWallpaperGivesNoPictureAndALineSayingWhy) {
    const fs::path wide = write("wall.bmp", bitmapHeader(12000, 12000));
    FrameSourceProvider provider([] { return std::nullopt; },
                                 [wide] { return std::optional<fs::path>(wide); });
    const std::string marker = "test: a refused wallpaper";
    DebugLog::log(marker);
    provider.requestDesktopWallpaper([] {});
    ASSERT_TRUE(test::eventuallyTrue([&] { return !provider.desktopRequesting(); }));
    EXPECT_FALSE(provider.desktopWallpaper());
    EXPECT_FALSE(provider.fullImage(0));
    const std::string all = DebugLog::tail();
    const std::string logged = all.substr(std::min(all.size(), all.rfind(marker)));
    EXPECT_NE(logged.find("frames: no wallpaper picture: "), std::string::npos) << logged;
    EXPECT_NE(logged.find(wide.string() + " cannot be read: it is 12000x12000 pixels"),
              std::string::npos)
        << logged;

    const fs::path svg = write("drawing.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                              "width=\"8\" height=\"8\"/>");
    EXPECT_FALSE(provider.load({"drawing.png", svg, false}));
}

} // namespace
} // namespace pictavo
