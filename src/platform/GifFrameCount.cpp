#include "platform/GifFrameCount.h"

#include "platform/UserFileRead.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <unistd.h>

namespace pictavo::GifFrameCount {

namespace {

// Bytes of the file by position, read a window at a time; a position past the budget or the
// end of the file reads as nothing.
class HeadWindow {
public:
    HeadWindow(int fd, std::int64_t budget) : fd_(fd), budget_(budget) {}

    std::optional<std::uint8_t> at(std::int64_t pos) {
        if (pos < 0 || pos >= budget_) {
            exhausted_ = exhausted_ || pos >= budget_;
            return std::nullopt;
        }
        if (pos < start_ || pos >= start_ + length_) {
            ssize_t n;
            do
                n = ::pread(fd_, buffer_.data(), buffer_.size(), pos);
            while (n < 0 && errno == EINTR);
            start_ = pos;
            length_ = n > 0 ? n : 0;
            if (length_ == 0)
                return std::nullopt;
        }
        return buffer_[std::size_t(pos - start_)];
    }

    // The budget, not the file, ended the walk.
    bool exhausted() const { return exhausted_; }

private:
    int fd_;
    std::int64_t budget_;
    std::array<std::uint8_t, 65536> buffer_{};
    std::int64_t start_ = 0;
    std::int64_t length_ = 0;
    bool exhausted_ = false;
};

// The size of a colour table a flags byte announces (bit 7 set, 2^(n+1) entries of 3 bytes).
std::int64_t colourTableBytes(std::uint8_t flags) {
    return (flags & 0x80) ? 3 * (std::int64_t(2) << (flags & 0x07)) : 0;
}

// Walks data sub-blocks from `pos` (each a length byte, then that many bytes) to past the
// zero-length block that ends them; nullopt when the file or the budget ends first.
std::optional<std::int64_t> pastSubBlocks(HeadWindow &file, std::int64_t pos) {
    for (;;) {
        const auto length = file.at(pos);
        if (!length)
            return std::nullopt;
        pos += 1 + *length;
        if (*length == 0)
            return pos;
    }
}

// The largest LZW minimum code size a GIF decoder takes.
constexpr std::uint8_t maxLzwCodeSize = 12;

} // namespace

Pictures count(const std::filesystem::path &file, std::int64_t budget) {
    // A FIFO or a device named like a picture would block the open or the reads for good; one
    // swapped in after the check is opened without waiting, and positioned reads fail on it.
    if (UserFileRead::check(file, std::numeric_limits<std::int64_t>::max()))
        return Pictures::notGif;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Pictures::notGif;
    HeadWindow bytes(fd, budget);
    const auto walk = [&]() -> Pictures {
        static constexpr char signature87[] = "GIF87a";
        static constexpr char signature89[] = "GIF89a";
        bool is87 = true, is89 = true;
        for (int i = 0; i < 6; ++i) {
            const auto b = bytes.at(i);
            if (!b)
                return Pictures::notGif;
            is87 = is87 && *b == std::uint8_t(signature87[i]);
            is89 = is89 && *b == std::uint8_t(signature89[i]);
        }
        if (!is87 && !is89)
            return Pictures::notGif;
        // The logical screen descriptor: width, height, flags, background, aspect.
        const auto screenFlags = bytes.at(10);
        if (!screenFlags)
            return Pictures::one;
        std::int64_t pos = 13 + colourTableBytes(*screenFlags);
        int pictures = 0;
        const auto ended = [&] {
            // A walk cut short by the budget cannot tell one picture from several.
            if (bytes.exhausted())
                return Pictures::unsettled;
            return pictures == 0 ? Pictures::notGif : Pictures::one;
        };
        for (;;) {
            const auto introducer = bytes.at(pos);
            if (!introducer)
                return ended();
            if (*introducer == 0x2C) { // image descriptor: position, size, flags
                const auto flags = bytes.at(pos + 9);
                if (!flags)
                    return ended();
                if (++pictures == 2)
                    return Pictures::several;
                pos += 10 + colourTableBytes(*flags);
                const auto codeSize = bytes.at(pos);
                if (!codeSize || *codeSize > maxLzwCodeSize)
                    return ended();
                const auto next = pastSubBlocks(bytes, pos + 1);
                if (!next)
                    return ended();
                pos = *next;
            } else if (*introducer == 0x21) { // extension: a label, then data sub-blocks
                const auto next = pastSubBlocks(bytes, pos + 2);
                if (!next)
                    return ended();
                pos = *next;
            } else { // the trailer (0x3B) or a damaged block: what was seen is all there is
                return pictures == 0 ? Pictures::notGif : Pictures::one;
            }
        }
    };
    const Pictures answer = walk();
    ::close(fd);
    return answer;
}

} // namespace pictavo::GifFrameCount
