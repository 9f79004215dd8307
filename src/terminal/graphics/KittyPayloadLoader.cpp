/*
 * Every route ends in the same place: load picks one by the transmission letter, the route obtains
 * raw bytes, and finish runs them through decompress and then decodeData, so size and format
 * checks apply to all of them alike. For files and shared memory the base64 text decodes to a
 * name, not to pixels, and that name is checked before anything is opened. Helpers report failure
 * as an empty optional; load and its two private loaders attach the error text. Raw pixels come
 * out as premultiplied RGBA, while PNG data is passed on still encoded. No state is kept between
 * calls.
 */
#include "terminal/graphics/KittyPayloadLoader.h"

#include "platform/Compression.h"
#include "platform/LargeBuffer.h"
#include "platform/Utf8.h"
#include "terminal/graphics/KittyBase64Decoder.h"
#include "terminal/graphics/KittyPng.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo::term {

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr auto dataLimit = kittylimits::dataLimit;

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// A name or path taken from the payload: no zero byte, valid UTF-8.
std::optional<std::string> textOf(const Bytes &bytes) {
    // A name with a zero byte would be cut short where c_str() hands it to the system, so the text
    // that was checked and the text that was opened would differ.
    if (bytes.empty() || std::memchr(bytes.data(), 0, bytes.size()))
        return std::nullopt;
    std::string s(bytes.begin(), bytes.end());
    if (!isValidUtf8(s))
        return std::nullopt;
    return s;
}

// Expects a path already resolved by resolveRealPath; on the sender's spelling a link or ".."
// would slip past the prefix comparison. "/dev/shm/a" and "/home/u/a.png" pass, "/dev/tty" and
// "/proc/self/mem" do not.
bool pathAllowed(std::string_view real) {
    if (startsWith(real, "/proc/") || startsWith(real, "/sys/"))
        return false;
    return !startsWith(real, "/dev/") || startsWith(real, "/dev/shm/");
}

// Owns a descriptor, so each early return in the readers closes it. A negative value from a failed
// open may be held and is not closed.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same number twice, and the second close could hit a descriptor opened
    // in between.
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<std::vector<std::uint8_t>> KittyPayloadLoader::decodeBase64(ByteSpan text) {
    Bytes out;
    // Four characters carry three bytes; the extra 3 covers a last group that the integer division
    // drops. Ten characters reserve 10 / 4 * 3 + 3 = 9 bytes and carry at most 7.
    reserveLarge(out, text.size() / 4 * 3 + 3);
    KittyBase64Decoder decoder;
    decoder.feed(text, out);
    // The verdict is asked for once the whole text is fed; on failure the bytes already written to
    // out are dropped with it.
    if (!decoder.ok())
        return std::nullopt;
    return out;
}

std::optional<std::string> KittyPayloadLoader::resolveRealPath(const std::string &path) {
    char resolved[PATH_MAX];
    // realpath also fails when the path does not exist, so success means an absolute name free of
    // links, "." and "..".
    if (!::realpath(path.c_str(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

std::string KittyPayloadLoader::temporaryDirectory() {
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

bool KittyPayloadLoader::isTempPath(std::string_view path) {
    if (startsWith(path, "/tmp") || startsWith(path, "/dev/shm"))
        return true;
    const std::string dir = temporaryDirectory();
    if (startsWith(path, dir))
        return true;
    // loadFile passes a resolved path. If TMPDIR is reached through a link, that path begins with
    // the link's target and not with the value of TMPDIR, so the resolved directory is compared
    // too.
    const auto real = resolveRealPath(dir);
    return real && startsWith(path, *real);
}

std::optional<std::vector<std::uint8_t>> KittyPayloadLoader::readFile(const std::string &path,
                                                                      std::int64_t offset,
                                                                      std::int64_t size,
                                                                      bool deleteAfterRead) {
    if (offset < 0 || size < 0)
        return std::nullopt;
    // The checks are made on the descriptor that is read, so the file cannot be swapped between
    // them; O_NOFOLLOW refuses a link put in place of the resolved path, and O_NONBLOCK keeps a
    // FIFO from blocking the open (it is refused as not regular).
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > dataLimit || st.st_size < offset)
        return std::nullopt;
    // Armed only after the checks above, so a refused file stays on disk. From here on each return
    // removes it when deleteAfterRead is set, including a failed read and an empty window, and
    // whether or not the bytes later decode.
    struct Unlinker {
        const std::string &path;
        bool active;
        ~Unlinker() {
            if (active)
                ::unlink(path.c_str());
        }
    } unlinker{path, deleteAfterRead};

    // A size of 0 means up to the end of the file, and a larger size than what remains is cut.
    // With a 100-byte file and offset 90, size 50 gives 10 bytes; offset 100 gives an empty
    // vector, not a failure.
    std::int64_t count = st.st_size - offset;
    if (size != 0)
        count = std::min(count, size);
    count = std::min<std::int64_t>(count, dataLimit);
    Bytes out;
    if (count < 1)
        return out;
    out.resize(static_cast<std::size_t>(count));
    std::size_t got = 0;
    // pread may deliver less than asked, so the loop goes on from what it has got. A return of 0
    // means the file became shorter after fstat; the buffer is then trimmed to the bytes that were
    // really read.
    while (got < out.size()) {
        const ssize_t n = ::pread(fd.get(), out.data() + got, out.size() - got,
                                  static_cast<off_t>(offset + std::int64_t(got)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

std::optional<std::vector<std::uint8_t>>
KittyPayloadLoader::readSharedMemory(const std::string &name,
                                     std::optional<std::int64_t> expectedSize, std::int64_t offset,
                                     std::int64_t size) {
    if (offset < 0 || size < 0)
        return std::nullopt;
    Fd fd(::shm_open(name.c_str(), O_RDONLY, 0));
    if (fd.get() < 0)
        return std::nullopt;
    // Unlike in readFile, this takes effect as soon as the object is open: its name is removed
    // even when the size or the window is refused below. Callers must therefore check the name
    // first.
    struct Unlinker {
        const std::string &name;
        ~Unlinker() { ::shm_unlink(name.c_str()); }
    } unlinker{name};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || st.st_size < 1 ||
        static_cast<std::uint64_t>(st.st_size) > dataLimit)
        return std::nullopt;
    const std::int64_t objectSize = st.st_size;
    // The window starts at the offset; raw pixels of the expected size follow it.
    std::int64_t end = objectSize;
    // Comparing with objectSize - *expectedSize avoids a sum that a huge offset could overflow.
    // The object may be larger than the pixels. For 4096 bytes, expected size 400 and offset 100,
    // end becomes 500; a size of 200 then lowers it to 300.
    if (expectedSize) {
        if (*expectedSize > objectSize || offset > objectSize - *expectedSize)
            return std::nullopt;
        end = offset + *expectedSize;
    }
    if (size != 0 && offset < end && size < end - offset)
        end = offset + size;
    // Without an expected size nothing has compared the offset with the object yet. An empty
    // window is a failure here, whereas readFile returns an empty vector.
    if (offset >= end || end > objectSize)
        return std::nullopt;
    // The whole object is mapped from 0 because mmap takes only page-aligned offsets, and the
    // sender's offset need not be one.
    void *map =
        ::mmap(nullptr, static_cast<std::size_t>(objectSize), PROT_READ, MAP_SHARED, fd.get(), 0);
    if (map == MAP_FAILED)
        return std::nullopt;
    const auto *p = static_cast<const std::uint8_t *>(map);
    // Copied out before the mapping goes away, so the result does not depend on the shared memory.
    Bytes out(p + offset, p + end);
    ::munmap(map, static_cast<std::size_t>(objectSize));
    return out;
}

// Bounding both sides first keeps the product small. A 10 by 20 image gives 600 bytes as format 24
// and 800 as format 32. Any other format gives nothing, PNG included, since its length does not
// follow from its dimensions.
std::optional<std::int64_t> KittyPayloadLoader::expectedDataSize(const KittyGraphicsControl &c) {
    const bool sized = c.width >= 1 && c.width <= kittylimits::pixelLimit && c.height >= 1 &&
                       c.height <= kittylimits::pixelLimit;
    if (!sized)
        return std::nullopt;
    if (c.format == 32)
        return c.width * c.height * 4;
    if (c.format == 24)
        return c.width * c.height * 3;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>>
KittyPayloadLoader::decompress(std::vector<std::uint8_t> data, std::optional<char> compression) {
    if (!compression)
        return data;
    if (*compression != 'z')
        return std::nullopt;
    // Senders frame the stream as zlib; a bare DEFLATE stream is taken as well.
    return Compression::inflate(std::span<const std::uint8_t>(data), dataLimit,
                                Compression::Framing::zlibOrRaw);
}

std::optional<KittyGraphicsPayload> KittyPayloadLoader::decodeData(const KittyGraphicsControl &c,
                                                                   std::vector<std::uint8_t> raw) {
    if (raw.size() > dataLimit)
        return std::nullopt;
    const bool sized = c.width >= 1 && c.width <= kittylimits::pixelLimit && c.height >= 1 &&
                       c.height <= kittylimits::pixelLimit;
    KittyGraphicsPayload p;
    switch (c.format) {
    case 24: {
        // The exact match keeps the loop below in bounds: raw is a whole number of triples, and
        // the output has four bytes for each. A 2 by 1 image has 6 bytes in and 8 out. Alpha is
        // set to 255, so these pixels need no premultiplying.
        if (!sized || std::int64_t(raw.size()) != c.width * c.height * 3)
            return std::nullopt;
        p.bytes.resize(static_cast<std::size_t>(c.width * c.height * 4));
        for (std::size_t i = 0, o = 0; i < raw.size(); i += 3, o += 4) {
            p.bytes[o] = raw[i];
            p.bytes[o + 1] = raw[i + 1];
            p.bytes[o + 2] = raw[i + 2];
            p.bytes[o + 3] = 255;
        }
        break;
    }
    case 32:
        if (!sized || std::int64_t(raw.size()) != c.width * c.height * 4)
            return std::nullopt;
        p.bytes = std::move(raw);
        // Sent with straight alpha; drawn premultiplied.
        kittypng::premultiply(p.bytes);
        break;
    case 100: {
        // This check must come before size is dereferenced: it calls pixelSize on the same bytes,
        // so the second call yields a value too. The PNG's own dimensions are used, not the
        // command's, which is why this case returns before the shared ending.
        if (!kittypng::hasValidDimensions(raw))
            return std::nullopt;
        const auto size = kittypng::pixelSize(raw);
        p.kind = KittyGraphicsPayload::Kind::png;
        p.width = size->first;
        p.height = size->second;
        p.bytes = std::move(raw);
        return p;
    }
    default:
        return std::nullopt;
    }
    // Reached by formats 24 and 32 only, where the command's width and height have been checked
    // against the byte count.
    p.kind = KittyGraphicsPayload::Kind::rgba;
    p.width = c.width;
    p.height = c.height;
    return p;
}

std::optional<KittyGraphicsPayload>
KittyPayloadLoader::finish(const KittyGraphicsControl &control,
                           std::optional<std::vector<std::uint8_t>> raw) {
    // Takes the optional straight from a reader, so a failed read passes through here as a
    // failure. The limit is tested again after decompression because a small stream can inflate to
    // a large one.
    if (!raw || raw->size() > dataLimit)
        return std::nullopt;
    auto data = decompress(std::move(*raw), control.compression);
    if (!data || data->size() > dataLimit)
        return std::nullopt;
    return decodeData(control, std::move(*data));
}

std::optional<KittyGraphicsPayload>
KittyPayloadLoader::decodeDirect(const KittyGraphicsControl &control, ByteSpan base64Payload) {
    if (base64Payload.empty())
        return std::nullopt;
    return finish(control, decodeBase64(base64Payload));
}

std::optional<KittyGraphicsPayload>
KittyPayloadLoader::decodeDirectData(const KittyGraphicsControl &control,
                                     std::vector<std::uint8_t> data) {
    if (data.empty())
        return std::nullopt;
    return finish(control, std::move(data));
}

KittyPayloadLoader::Result KittyPayloadLoader::loadFile(const KittyGraphicsControl &control,
                                                        ByteSpan base64Payload, bool temporary) {
    const auto decoded = decodeBase64(base64Payload);
    if (!decoded || decoded->empty())
        return {std::nullopt, "EINVAL: bad payload"};
    const auto path = textOf(*decoded);
    // From here on only the resolved path is used, for the checks as well as for opening, so what
    // was checked is what gets opened.
    const auto real = path ? resolveRealPath(*path) : std::nullopt;
    if (!real || !pathAllowed(*real))
        return {std::nullopt, "EINVAL: bad path"};
    // readFile deletes a temporary file, so the place and the marker have to be checked before it
    // is called. A plain file skips this test and is left on disk.
    if (temporary && (!isTempPath(*real) || real->find(marker) == std::string::npos))
        return {std::nullopt, "EINVAL: bad temp path"};
    auto payload =
        finish(control, readFile(*real, control.dataOffset, control.dataSize, temporary));
    if (!payload)
        return {std::nullopt, "EINVAL: bad payload"};
    return {std::move(payload), std::nullopt};
}

KittyPayloadLoader::Result KittyPayloadLoader::loadSharedMemory(const KittyGraphicsControl &control,
                                                                ByteSpan base64Payload) {
    const auto decoded = decodeBase64(base64Payload);
    const auto name = decoded ? textOf(*decoded) : std::nullopt;
    // Checked before opening, because readSharedMemory removes whatever object it manages to open.
    if (!name || name->find(marker) == std::string::npos)
        return {std::nullopt, "EINVAL: bad payload"};
    const auto expected = expectedDataSize(control);
    // Raw pixels need a valid width and height to be cut into rows; only PNG may come without
    // them. Unknown formats stop here too, before the object is touched.
    if (!expected && control.format != 100)
        return {std::nullopt, "EINVAL: bad payload"};
    // Compressed pixels are shorter than their size says: their window is bounded by S alone.
    const auto window = control.compression ? std::nullopt : expected;
    auto payload =
        finish(control, readSharedMemory(*name, window, control.dataOffset, control.dataSize));
    if (!payload)
        return {std::nullopt, "EINVAL: bad payload"};
    return {std::move(payload), std::nullopt};
}

KittyPayloadLoader::Result KittyPayloadLoader::load(const KittyGraphicsControl &control,
                                                    ByteSpan base64Payload) {
    // Each route sets exactly one of payload and error. Of the two file routes, only 't' asks for
    // the file to be removed.
    switch (control.transmission) {
    case 'd': {
        auto payload = decodeDirect(control, base64Payload);
        if (!payload)
            return {std::nullopt, "EINVAL: bad payload"};
        return {std::move(payload), std::nullopt};
    }
    case 'f':
        return loadFile(control, base64Payload, false);
    case 't':
        return loadFile(control, base64Payload, true);
    case 's':
        return loadSharedMemory(control, base64Payload);
    default:
        return {std::nullopt, "ENOTSUP: unsupported transmission"};
    }
}

} // namespace pictavo::term
