// Real senders of pictures replayed into a terminal: chafa's recorded graphics-protocol and
// Sixel streams, libsixel's encoder against its own decoder, and a Python client that sends
// through a file, a temporary file and shared memory.
#include "../EmulatorPeers.h"
#include "GraphicsTestSupport.h"

#include "terminal/graphics/KittyPng.h"
#include "terminal/graphics/SixelDcsHandler.h"
#include "terminal/host/HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// The graphics recordings sit in a directory beside the one fixtureDir() finds. With no fixture
// directory the result is an empty path.
std::filesystem::path graphicsFixtures() {
    const auto dir = fixtureDir();
    return dir ? dir->parent_path() / "terminal-graphics" : std::filesystem::path();
}

// Feeds in the host's slices.
void feedSlices(Terminal &t, std::string_view bytes) {
    // Slicing pays no regard to sequence borders, so an escape sequence or its payload can be
    // split between two feeds and the parser has to carry on across them. substr shortens the last
    // slice to what is left.
    for (std::size_t at = 0; at < bytes.size(); at += HeadlessTerminal::defaultSliceSize)
        t.feed(bytes.substr(at, HeadlessTerminal::defaultSliceSize));
}

// Collects the standard output of a shell command as raw bytes, which may include NULs. The exit
// status is dropped and a failed popen gives an empty string, so callers check the output itself.
std::string run(const std::string &command) {
    std::string out;
    FILE *p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// The shell's own lookup decides, so a tool counts as present when it can be found through PATH.
bool have(const char *tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Reads a PNG as 8-bit RGBA with straight alpha, whatever its stored format. The version must be
// set before libpng is called, and the output format between the two read calls, because
// PNG_IMAGE_SIZE and the conversion both depend on it.
std::optional<kittypng::Rgba> straightPng(const std::string &path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    kittypng::Rgba out;
    out.width = image.width;
    out.height = image.height;
    out.bytes.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr))
        return std::nullopt;
    return out;
}

} // namespace

TEST(GraphicsReplay, ChafaGraphicsProtocolLeavesStripsOnItsLines) {
    const auto bytes = readBytes(graphicsFixtures() / "chafa-kitty.typescript");
    ASSERT_FALSE(bytes.empty()) << "run tests/fixtures/terminal-graphics/record.sh";
    GraphicsFixture f;
    f.feed("\x1B[3;5H");
    feedSlices(f.t(), bytes);
    EXPECT_TRUE(f.delegate->replies.empty()) << "no id: nothing is answered";
    ASSERT_EQ(f.delegate->pictures.size(), 1u);
    EXPECT_EQ(std::pair(f.delegate->pictures[0].width, f.delegate->pictures[0].height),
              (std::pair<std::int64_t, std::int64_t>{128, 64}));
    // Eight cell rows asked for (r=8), from the cursor's line, and nothing stored.
    for (int line = 0; line < 24; ++line) {
        const bool shown = line >= 2 && line < 10;
        ASSERT_EQ(f.stripsOn(line).size(), shown ? 1u : 0u) << line;
        if (!shown)
            continue;
        const auto &img = f.t().activeBuffer().lines()[line].images()->front();
        EXPECT_EQ(img->col(), 4) << line;
        auto *k = dynamic_cast<const KittyPlacementImage *>(img.get());
        EXPECT_EQ(std::tuple(k->kittyRow(), k->kittyCols(), k->kittyRows()), std::tuple(2, 16, 8));
    }
    EXPECT_TRUE(f.state().imagesById.empty());
    EXPECT_TRUE(f.state().placementsByKey.empty());
    EXPECT_FALSE(f.state().pending);
    // Moved past the picture (16 columns, 8 rows), then chafa's carriage return and line feed.
    EXPECT_EQ(f.cursor(), (std::pair<std::int64_t, std::int64_t>{0, 11}));
}

TEST(GraphicsReplay, ChafaSixelsBecomeOneBitmap) {
    const auto bytes = readBytes(graphicsFixtures() / "chafa-sixels.typescript");
    ASSERT_FALSE(bytes.empty()) << "run tests/fixtures/terminal-graphics/record.sh";
    GraphicsFixture f;
    feedSlices(f.t(), bytes);
    ASSERT_EQ(f.delegate->pictures.size(), 1u);
    const auto &p = f.delegate->pictures[0];
    EXPECT_EQ(std::pair(p.width, p.height), (std::pair<std::int64_t, std::int64_t>{128, 60}));
    std::size_t opaque = 0;
    // Looks at the alpha byte of each four-byte pixel. At 128 by 60 there are 7680 pixels, of
    // which more than 6912 must be fully opaque.
    for (std::size_t i = 3; i < p.bytes.size(); i += 4)
        opaque += p.bytes[i] == 255;
    EXPECT_GT(opaque, p.bytes.size() / 4 * 9 / 10);
    EXPECT_EQ(f.linesWithStrips(f.t().activeBuffer()), 4); // 60 pixels on 16-pixel lines
}

TEST(GraphicsReplay, Img2sixelDecodesAsSixel2pngDoes) {
    if (!have("img2sixel") || !have("sixel2png"))
        GTEST_SKIP() << "libsixel-bin is not installed (scripts/install-deps)";
    char pattern[] = "/tmp/sixel-XXXXXX";
    // mkdtemp replaces the X characters in the array and returns that same array, which is why the
    // pattern is a writable char array and not a string literal.
    const std::string dir = ::mkdtemp(pattern);
    const std::string png = (graphicsFixtures() / "photo.png").string();
    const std::string stream = run("img2sixel '" + png + "'");
    ASSERT_FALSE(stream.empty());
    run("img2sixel '" + png + "' | sixel2png -o '" + dir + "/peer.png'");
    const auto peer = straightPng(dir + "/peer.png");
    // The directory goes before the assertion on the decoded picture, so a failed assertion leaves
    // nothing behind in /tmp.
    std::system(("rm -rf '" + dir + "'").c_str());
    ASSERT_TRUE(peer);

    // The DCS body: between "q" and the string terminator.
    const std::size_t q = stream.find('q'), st = stream.rfind("\x1B\\");
    // Requiring the terminator to come after the "q" keeps the length st - q - 1 from wrapping
    // around.
    ASSERT_TRUE(q != std::string::npos && st != std::string::npos && st > q);
    const auto body = stream.substr(q + 1, st - q - 1);
    const auto ours = SixelDcsHandler::decode(
        ByteSpan(reinterpret_cast<const std::uint8_t *>(body.data()), body.size()), {});
    ASSERT_TRUE(ours);
    EXPECT_EQ(std::pair(ours->width, ours->height), std::pair(peer->width, peer->height));
    std::size_t compared = 0, off = 0;
    // Colours are compared only where the peer's pixel is opaque. The loop is bounded by both
    // buffers, so a size mismatch reported above cannot lead to a read past the end.
    for (std::size_t i = 0; i + 3 < peer->bytes.size() && i + 3 < ours->pixels.size(); i += 4) {
        if (peer->bytes[i + 3] != 255)
            continue;
        ++compared;
        for (int c = 0; c < 4; ++c)
            off += std::abs(int(peer->bytes[i + c]) - int(ours->pixels[i + c])) > 1;
    }
    // At least 2049 pixels must have been compared, otherwise a mostly transparent result would
    // satisfy the zero-difference check without proving much.
    EXPECT_GT(compared, 64u * 64 / 2);
    EXPECT_EQ(off, 0u) << "channels differing by more than 1";
}

TEST(GraphicsReplay, PythonClientThroughFilesAndSharedMemory) {
    char pattern[] = "/tmp/graphics-client-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    // The process id keeps the shared-memory names of test runs going on at the same time apart.
    const std::string shm = "tty-graphics-protocol-replay-" + std::to_string(::getpid());
    const std::string stream =
        run("python3 '" + (graphicsFixtures() / "graphics_client.py").string() + "' '" + dir +
            "' '" + shm + "'");
    ASSERT_FALSE(stream.empty());
    GraphicsFixture f;
    feedSlices(f.t(), stream);

    std::vector<std::string> want;
    for (const char *r : {"Gi=10,p=1;OK", "Gi=11;OK", "Gi=12;OK", "Gi=11,p=2;OK", "Gi=99;OK"})
        want.push_back(reply(r));
    EXPECT_EQ(f.delegate->replies, want);
    // The same pixels each way, premultiplied once.
    std::vector<std::uint8_t> expected;
    // Premultiplying leaves the seven opaque pixels as they are. The eighth has alpha 128, so its
    // colour channels must arrive already scaled: a straight 200 would become 200 * 128 / 255,
    // about 100.
    for (int i = 0; i < 7; ++i)
        expected.insert(expected.end(), {10, 20, 30, 255});
    expected.insert(expected.end(), {100, 50, 25, 128});
    for (std::uint32_t id : {10u, 11u, 12u}) {
        ASSERT_EQ(f.state().imagesById.count(id), 1u) << id;
        EXPECT_EQ(f.state().imagesById.at(id).payload->bytes, expected) << id;
    }
    // Each pair is image id and placement id: image 10 was placed as 1 on the first line, image 11
    // as 2 on the third.
    EXPECT_EQ(f.stripsOn(0), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{10, 1}}));
    EXPECT_EQ(f.stripsOn(2), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{11, 2}}));
    EXPECT_EQ(f.state().placementsByKey.at({11, 2}).row, 2);

    struct stat st {};
    EXPECT_EQ(::stat((dir + "/plain.rgba").c_str(), &st), 0) << "a plain file stays";
    // Unlike the plain file, the temporary file must be gone once the terminal has read it.
    EXPECT_NE(::stat((dir + "/tty-graphics-protocol-z.rgba").c_str(), &st), 0);
    // Without O_CREAT the call only opens an existing object, so failure shows that the name was
    // unlinked. If it does open, the branch below removes it, since shared memory would otherwise
    // outlive the test.
    const int fd = ::shm_open(shm.c_str(), O_RDONLY, 0);
    EXPECT_LT(fd, 0) << "the shared-memory object was taken";
    if (fd >= 0) {
        ::close(fd);
        ::shm_unlink(shm.c_str());
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
