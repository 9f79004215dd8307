/*
 * Checks how image data gets from a command into memory by four routes: inline base64, a named
 * file (t=f), a temporary file (t=t) and a shared-memory object (t=s). Inline decoding is called
 * directly on KittyPayloadLoader with keys parsed by KittyGraphicsControl; the other routes run as
 * whole commands through a GraphicsFixture and are judged by the reply. The helpers create the
 * files and objects, and tests look afterwards whether they still exist, because reading a marked
 * temporary file or object also removes it. The paths used under /proc and /dev/shm tie the tests
 * to Linux.
 */
#include "GraphicsTestSupport.h"

#include "platform/Compression.h"
#include "terminal/graphics/KittyPayloadLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace pictavo;
using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// Uses lstat, so a symbolic link counts as itself, whether or not its target exists.
bool exists(const std::string &path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before a command asks the terminal to read it.
void writeFile(const std::string &path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string bytesOf(const std::vector<std::uint8_t> &v) {
    return std::string(v.begin(), v.end());
}

// A PNG of only a header: enough for the size check, nothing to decode.
std::string pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    // Builds one PNG chunk: length, type, data, checksum. The length counts the data alone, while
    // the checksum covers type and data; both are written with the highest byte first.
    auto chunk = [](const char *type, std::string data) {
        std::string out;
        const auto n = std::uint32_t(data.size());
        out += {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        std::string body = std::string(type, 4) + data;
        out += body;
        const auto crc = std::uint32_t(
            crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size())));
        out += {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        return out;
    };
    // The 13 bytes of an IHDR: width and height, 8 bits per channel, colour type 6 for RGBA, then
    // zeros for compression, filter and interlace method.
    std::string ihdr = {char(w >> 24),
                        char(w >> 16),
                        char(w >> 8),
                        char(w),
                        char(h >> 24),
                        char(h >> 16),
                        char(h >> 8),
                        char(h),
                        8,
                        6,
                        0,
                        0,
                        0};
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "") +
           chunk("IEND", "");
}

// A fresh directory for one test, deleted with its contents when the object goes out of scope,
// also after a failed ASSERT returns early.
struct TempDir {
    TempDir() {
        // A writable array, because mkdtemp replaces the six X characters in place. Being under
        // /tmp matters too: the temporary-file test needs its files in a directory that the loader
        // accepts as temporary.
        char pattern[] = "/tmp/graphics-test-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    // rm removes the links and pipes themselves and does not follow a link to its target.
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

// A shared-memory object holding the bytes; the name is returned.
std::string makeShm(const std::string &name, std::string_view bytes) {
    // O_TRUNC empties an object left under the same name, so its size is exactly that of `bytes`.
    // The caller has to unlink it, since closing the descriptor does not remove the name.
    const int fd = ::shm_open(name.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
    return name;
}

// Opens without O_CREAT, so asking does not bring the object into being.
bool shmExists(const std::string &name) {
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

TEST(KittyPayloadLoader, DecodesDirectData) {
    const std::string rgb = "\x01\x02\x03\x04\x05\x06";
    const std::vector<std::uint8_t> raw(rgb.begin(), rgb.end());
    // Premultiplying scales each colour by alpha: with alpha 128, 200 * 128 / 255 is about 100, so
    // C8 64 32 80 becomes 64 32 19 80. The 10001-pixel row has its full 30003 bytes, which leaves
    // the side length as the reason for refusal. Two separately padded chunks decode as one
    // stream, so padding in the middle must not end the data. A lone trailing digit carries 6
    // bits, less than a byte, and makes the whole payload invalid.
    struct Case {
        const char *name;
        std::string keys;
        std::string payload; // base64
        // Expected pixels, four bytes each; nullopt means that the payload must be refused.
        std::optional<std::string> rgba;
        std::int64_t width = 0, height = 0;
    } cases[] = {
        {"format 24 gains opaque alpha", "f=24,s=2,v=1", b64(rgb),
         std::string("\x01\x02\x03\xFF\x04\x05\x06\xFF", 8), 2, 1},
        {"format 32 is premultiplied", "f=32,s=1,v=1", b64(std::string("\xC8\x64\x32\x80", 4)),
         std::string("\x64\x32\x19\x80", 4), 1, 1},
        {"format 32 short", "f=32,s=1,v=1", b64("abc"), std::nullopt},
        {"width 0", "f=32,s=0,v=1", b64(pixels(1)), std::nullopt},
        {"side past 10000", "f=24,s=10001,v=1", b64(std::string(30003, 'x')), std::nullopt},
        {"unknown format", "f=33,s=1,v=1", b64(pixels(1)), std::nullopt},
        {"line breaks inside base64", "f=24,s=2,v=1", "AQID\nBAUG\r\n",
         std::string("\x01\x02\x03\xFF\x04\x05\x06\xFF", 8), 2, 1},
        {"zlib", "f=24,s=2,v=1,o=z", b64(Compression::deflate(raw, Compression::Framing::zlib)),
         std::string("\x01\x02\x03\xFF\x04\x05\x06\xFF", 8), 2, 1},
        {"raw deflate", "f=24,s=2,v=1,o=z",
         b64(Compression::deflate(raw, Compression::Framing::raw)),
         std::string("\x01\x02\x03\xFF\x04\x05\x06\xFF", 8), 2, 1},
        {"cut deflate", "f=24,s=2,v=1,o=z",
         b64(std::string(bytesOf(Compression::deflate(raw)), 0, 5)), std::nullopt},
        {"o=x", "f=24,s=2,v=1,o=x", b64(rgb), std::nullopt},
        {"chunks padded one by one", "f=24,s=2,v=1", b64("\x01") + b64("\x02\x03\x04\x05\x06"),
         std::string("\x01\x02\x03\xFF\x04\x05\x06\xFF", 8), 2, 1},
        {"empty", "f=24,s=2,v=1", "", std::nullopt},
        {"a lone base64 digit", "f=24,s=2,v=1", b64(rgb) + "A", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto parsed = KittyGraphicsControl::parse(
            ByteSpan(reinterpret_cast<const std::uint8_t *>(c.keys.data()), c.keys.size()));
        const auto p = KittyPayloadLoader::decodeDirect(
            parsed.control,
            ByteSpan(reinterpret_cast<const std::uint8_t *>(c.payload.data()), c.payload.size()));
        // An ASSERT rather than an EXPECT: below, `*c.rgba` is read whenever `p` holds a value,
        // which is valid only if the two agree.
        ASSERT_EQ(p.has_value(), c.rgba.has_value()) << c.name;
        if (!p)
            continue;
        EXPECT_EQ(bytesOf(p->bytes), *c.rgba) << c.name;
        EXPECT_EQ(p->width, c.width) << c.name;
        EXPECT_EQ(p->height, c.height) << c.name;
    }
}

TEST(KittyPayloadLoader, PngSizeBounds) {
    // A side of 10000 is the largest accepted. The 10000 x 10000 case carries no pixel data and
    // still gets OK, so transmitting without showing has to succeed on the header and must not
    // decode the picture.
    struct Case {
        std::uint32_t w, h;
        bool ok;
    } cases[] = {{10001, 1, false}, {1, 10001, false}, {10000, 10000, true}, {1, 1, true}};
    for (const auto &c : cases) {
        GraphicsFixture f;
        EXPECT_EQ(f.run(apc("a=t,i=1,f=100", b64(pngHeaderOnly(c.w, c.h)))),
                  std::vector<std::string>{reply(c.ok ? "Gi=1;OK" : "Gi=1;EINVAL: bad payload")})
            << c.w << "x" << c.h;
    }
    GraphicsFixture f;
    EXPECT_EQ(f.run(apc("a=t,i=1,f=100", b64("not a png at all"))),
              std::vector<std::string>{reply("Gi=1;EINVAL: bad payload")});
}

TEST(KittyPayloadLoader, FilePathsAreChecked) {
    TempDir dir;
    const std::string image = pixels(1);
    writeFile(dir.path + "/ok.rgba", image);
    // Ten bytes, with the one pixel in positions 4 to 7. O=4,S=4 cuts out exactly that pixel,
    // whereas O=4 alone takes in the trailing bytes too.
    writeFile(dir.path + "/long.rgba", "xxxx" + image + "yy");
    writeFile(dir.path + "/empty", "");
    ::symlink("/proc/self/status", (dir.path + "/to-proc").c_str());
    ::symlink("/dev/zero", (dir.path + "/to-dev").c_str());
    ::mkfifo((dir.path + "/fifo").c_str(), 0600);
    // Refusing /dev must not cover /dev/shm, where ordinary files are allowed. The process id
    // keeps parallel runs from sharing the file.
    const std::string shmFile = "/dev/shm/graphics-test-" + std::to_string(::getpid());
    writeFile(shmFile, image);
    // "bad path" means that the path itself was refused, after links were resolved; "bad payload"
    // means that it was accepted but gave no usable data. The path with ".." leaves the directory
    // and enters it again, as substr(5) drops "/tmp/". S=100 on a 4-byte file reads what is there,
    // while O=5 starts past its end. The name with a zero byte needs its explicit length of 3, or
    // the string would stop at "a".
    struct Case {
        std::string path;
        std::string keys;
        const char *reply;
    } cases[] = {
        {"/proc/self/environ", "", "EINVAL: bad path"},
        {"/dev/null", "", "EINVAL: bad path"},
        {dir.path + "/to-proc", "", "EINVAL: bad path"},
        {dir.path + "/to-dev", "", "EINVAL: bad path"},
        {dir.path + "/missing", "", "EINVAL: bad path"},
        {shmFile, "", "OK"},
        {dir.path + "/ok.rgba", "", "OK"},
        {dir.path + "/../" + dir.path.substr(5) + "/ok.rgba", "", "OK"},
        {dir.path + "/long.rgba", ",O=4,S=4", "OK"},
        {dir.path + "/long.rgba", ",O=4", "EINVAL: bad payload"}, // 6 bytes remain
        {dir.path + "/ok.rgba", ",S=100", "OK"},
        {dir.path + "/ok.rgba", ",O=5", "EINVAL: bad payload"},
        {dir.path + "/empty", "", "EINVAL: bad payload"},
        {dir.path, "", "EINVAL: bad payload"},
        {dir.path + "/fifo", "", "EINVAL: bad payload"},
        {std::string("a\0b", 3), "", "EINVAL: bad path"},
        {"\xFF\xFE", "", "EINVAL: bad path"},
    };
    // The pipe has no writer, so an ordinary blocking open for reading would hang; that case must
    // come back with an error instead.
    for (const auto &c : cases) {
        GraphicsFixture f;
        EXPECT_EQ(f.run(apc("a=t,i=1,t=f,f=32,s=1,v=1" + c.keys, b64(c.path))),
                  std::vector<std::string>{reply(std::string("Gi=1;") + c.reply)})
            << c.path << c.keys;
    }
    EXPECT_TRUE(exists(dir.path + "/ok.rgba")) << "ordinary files are never removed";
    ::unlink(shmFile.c_str());
}

TEST(KittyPayloadLoader, TemporaryFilesNeedTheMarker) {
    TempDir dir;
    const std::string good = dir.path + "/tty-graphics-protocol-good";
    const std::string bad = dir.path + "/tty-graphics-protocol-bad";
    const std::string plain = dir.path + "/plain";
    const std::string fifo = dir.path + "/tty-graphics-protocol-fifo";
    writeFile(good, pixels(1));
    // Three bytes where one RGBA pixel needs four, so the file is read and then refused.
    writeFile(bad, "abc");
    writeFile(plain, pixels(1));
    ::mkfifo(fifo.c_str(), 0600);
    struct Case {
        std::string path;
        const char *reply;
        // Whether the file must still exist after the command. A marked regular file is removed
        // even if its contents are refused, while the unmarked file and the marked pipe stay.
        bool remains;
    } cases[] = {
        {plain, "EINVAL: bad temp path", true},
        {good, "OK", false},
        {bad, "EINVAL: bad payload", false},
        {fifo, "EINVAL: bad payload", true},
    };
    for (const auto &c : cases) {
        GraphicsFixture f;
        EXPECT_EQ(f.run(apc("a=t,i=1,t=t,f=32,s=1,v=1", b64(c.path))),
                  std::vector<std::string>{reply(std::string("Gi=1;") + c.reply)})
            << c.path;
        EXPECT_EQ(exists(c.path), c.remains) << c.path;
    }
    // Outside every temporary directory the marker is not enough.
    EXPECT_FALSE(KittyPayloadLoader::isTempPath("/var/tty-graphics-protocol"));
    EXPECT_TRUE(KittyPayloadLoader::isTempPath("/tmpfoo"));
    EXPECT_TRUE(KittyPayloadLoader::isTempPath("/dev/shm/x"));
}

TEST(KittyPayloadLoader, SharedMemoryIsTakenOnlyWithTheMarker) {
    const std::string base = "/tty-graphics-protocol-test-" + std::to_string(::getpid());
    // Four pixels of 4 bytes, which fill the 2 x 2 picture that each command announces.
    const std::string sixteen = pixels(4, 1, 2, 3);
    const std::vector<std::uint8_t> raw(sixteen.begin(), sixteen.end());
    // An object longer than 16 bytes is cut to the first 16, but a shorter one is refused: with
    // O=4 a 16-byte object has only 12 left. For o=z the size of the object does not have to
    // match, since s and v describe the data after inflating.
    struct Case {
        const char *name;
        std::string object; // its name
        std::string bytes;
        std::string keys;
        const char *reply;
        // False for each marked name, on success and on refusal alike, because the terminal
        // unlinks what it takes. The missing object is false as it was never there.
        bool remains;
    } cases[] = {
        {"exact size", base + "a", sixteen, "", "OK", false},
        {"larger object: the first bytes", base + "b", sixteen + "tail", "", "OK", false},
        {"smaller object", base + "c", sixteen.substr(0, 12), "", "EINVAL: bad payload", false},
        {"window at an offset", base + "d", "head" + sixteen, ",O=4", "OK", false},
        {"offset past the window", base + "e", sixteen, ",O=4", "EINVAL: bad payload", false},
        {"compressed", base + "f", bytesOf(Compression::deflate(raw)), ",o=z", "OK", false},
        {"unmarked name is neither read nor removed",
         "/graphics-test-" + std::to_string(::getpid()), sixteen, "", "EINVAL: bad payload", true},
        {"missing object", base + "missing", "", "", "EINVAL: bad payload", false},
    };
    for (const auto &c : cases) {
        // Empty `bytes` stands for an object that is not created at all.
        if (!c.bytes.empty())
            makeShm(c.object, c.bytes);
        GraphicsFixture f;
        EXPECT_EQ(f.run(apc("a=t,i=1,t=s,f=32,s=2,v=2" + c.keys, b64(c.object))),
                  std::vector<std::string>{reply(std::string("Gi=1;") + c.reply)})
            << c.name;
        EXPECT_EQ(shmExists(c.object), c.remains) << c.name;
        // Success has to leave the same 16 bytes in the store whichever window or compression was
        // used, so a wrong offset shows up here even though the reply is OK.
        if (std::string(c.reply) == "OK") {
            EXPECT_EQ(f.state().imagesById.at(1).payload->bytes, raw) << c.name;
        }
        ::shm_unlink(c.object.c_str());
    }
}
