#include "GifBytes.h"
#include "TestEnvironment.h"

#include "platform/GifFrameCount.h"

#include <QImageReader>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using GifFrameCount::Pictures;
namespace gif = test::GifBytes;

class GifFrameCountTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (test::tempHome() / "gifcount-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path write(const std::string &name, const std::string &bytes) const {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return p;
    }
    fs::path dir;
};

// Every shape of file the walk meets, with the answer Qt's GIF reader gives for it by reading
// the whole file: the walk must tell one picture from several exactly as it does.
TEST_F(GifFrameCountTest, TellsOnePictureFromSeveralAsTheDecoderDoes) {
    const std::string two = gif::picture() + gif::picture();
    struct Case {
        const char *name;
        std::string bytes;
        Pictures expected;
    };
    const Case cases[] = {
        {"one", gif::header() + gif::picture() + gif::trailer(), Pictures::one},
        {"two", gif::header() + two + gif::trailer(), Pictures::several},
        {"three, looping", gif::header() + gif::loopExtension() + two + gif::picture() + ";",
         Pictures::several},
        {"GIF87a without tables", gif::header(false, "GIF87a") + two + ";", Pictures::several},
        {"local colour tables",
         gif::header(false) + gif::picture(0, true) + gif::picture(0, true) + ";",
         Pictures::several},
        {"a long first picture", gif::header() + gif::picture(300) + gif::picture() + ";",
         Pictures::several},
        {"one long picture", gif::header() + gif::picture(300) + ";", Pictures::one},
        {"a comment between",
         gif::header() + gif::picture() + "\x21\xfe\x02hi" + std::string(1, '\0') + gif::picture() +
             ";",
         Pictures::several},
        {"no trailer", gif::header() + gif::picture(), Pictures::one},
        {"cut in the second descriptor", gif::header() + gif::picture() + "\x2c\x00\x00",
         Pictures::one},
        {"cut in the first picture's data", (gif::header() + gif::picture(4)).substr(0, 600),
         Pictures::one},
        {"a damaged block after one", gif::header() + gif::picture() + "\x07" + gif::picture(),
         Pictures::one},
        {"no picture at all", gif::header() + gif::trailer(), Pictures::notGif},
        {"a PNG named .gif", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'),
         Pictures::notGif},
        {"empty", "", Pictures::notGif},
        {"cut in the signature", "GIF8", Pictures::notGif},
    };
    int n = 0;
    for (const Case &c : cases) {
        const fs::path p = write("case" + std::to_string(n++) + ".gif", c.bytes);
        EXPECT_EQ(GifFrameCount::count(p), c.expected) << c.name;
        QImageReader reader(QString::fromStdString(p.string()));
        const bool decoderSaysSeveral = reader.canRead() && reader.imageCount() > 1;
        EXPECT_EQ(c.expected == Pictures::several, decoderSaysSeveral) << c.name;
    }
    EXPECT_EQ(GifFrameCount::count(dir / "missing.gif"), Pictures::notGif);
}

// The walk stops at its budget: a second picture that begins beyond it leaves the answer
// open, one within it is found.
TEST_F(GifFrameCountTest, ASecondPictureBeyondTheBudgetIsUnsettled) {
    const fs::path p = write("long.gif", gif::header() + gif::picture(64) + gif::picture() + ";");
    const auto size = std::int64_t(fs::file_size(p));
    EXPECT_EQ(GifFrameCount::count(p, 4096), Pictures::unsettled);
    EXPECT_EQ(GifFrameCount::count(p, size), Pictures::several);
    const fs::path one = write("one.gif", gif::header() + gif::picture(64) + ";");
    EXPECT_EQ(GifFrameCount::count(one, 4096), Pictures::unsettled);
    EXPECT_EQ(GifFrameCount::count(one, std::int64_t(fs::file_size(one))), Pictures::one);
}

// A FIFO or a folder named like a GIF is no picture, and asking never blocks: opening a FIFO
// to read would wait for a writer for good.
TEST_F(GifFrameCountTest, APipeOrAFolderIsNoGifAndNeverBlocks) {
    const fs::path fifo = dir / "pipe.gif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(GifFrameCount::count(fifo), Pictures::notGif);
    fs::create_directories(dir / "folder.gif");
    EXPECT_EQ(GifFrameCount::count(dir / "folder.gif"), Pictures::notGif);
}

} // namespace
} // namespace pictavo
