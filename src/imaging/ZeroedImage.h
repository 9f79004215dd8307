#pragma once

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace pictavo {

namespace zeroed_image_detail {

// A mapping made for one image: its start and length, for the unmapping.
struct Mapping {
    void *start;
    std::size_t length;
};

constexpr std::size_t hugePage = std::size_t(2) << 20;

// From this size on, an image's memory is mapped on its own in 2 MB pages where the system
// offers them: a fresh 4 KB page costs a fault at its first write, and on a virtual machine a
// fault can cost tens of microseconds, so a 40 MB shadow layer spent far more time faulting its
// 10,000 pages in than being computed. With 2 MB pages it takes twenty faults. An image made
// again every frame (a tilted card's composition) is better left to the C library, which serves
// blocks under 32 MB again from memory already faulted in: such code takes a plain QImage.
constexpr std::size_t mappedFrom = std::size_t(4) << 20;

// `bytes` of zeroed memory starting on a 2 MB boundary, or null. Its length is rounded to 4 KB
// pages only: the whole 2 MB blocks become large pages, the tail stays in small ones, so no image
// holds more than 4 KB it does not use.
inline Mapping mapZeroed(std::size_t bytes) {
    constexpr std::size_t smallPage = 4096;
    const std::size_t length = (bytes + smallPage - 1) / smallPage * smallPage;
    const std::size_t reserved = length + hugePage;
    void *raw = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return {nullptr, 0};
    // Only the aligned part is kept, so every whole 2 MB of it can be one page.
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (base + hugePage - 1) / hugePage * hugePage;
    if (aligned > base)
        munmap(raw, aligned - base);
    const std::uintptr_t end = aligned + length;
    if (base + reserved > end)
        munmap(reinterpret_cast<void *>(end), base + reserved - end);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
#endif
    return {reinterpret_cast<void *>(aligned), length};
}

// Mappings of images written whole that were let go, kept for the next such image they fit.
// Mapping an image afresh costs the kernel's clearing of every page it writes, and on a busy
// machine a stall for each large page it assembles: a 4K median of 5 ms took 20-27 ms in a fresh
// mapping. The C library keeps blocks under 32 MB for reuse, but anything larger it maps and
// unmaps each time, and the large-page mapping above took even the smaller ones away from it.
// An image taken from here has whatever bytes its last user left, so only writtenImage, whose
// callers write every pixel, takes from it; a clear image is always mapped afresh.
class KeptMappings {
public:
    // At most this many bytes are kept (the oldest mapping is let go first): two 5K working
    // images and their shadow planes, a card's two 40 MB layers.
    static constexpr std::size_t keptAtMost = std::size_t(192) << 20;

    static KeptMappings &shared() {
        // Never destroyed: an image may be let go during the exit, after static destructors.
        static KeptMappings *kept = new KeptMappings;
        return *kept;
    }

    // A kept mapping of at least `length` bytes and at most a quarter more, the closest fit, or
    // {nullptr, 0}.
    Mapping take(std::size_t length) {
        std::lock_guard lock(mutex_);
        auto best = mappings_.end();
        for (auto it = mappings_.begin(); it != mappings_.end(); ++it)
            if (it->length >= length && it->length - length <= length / 4 &&
                (best == mappings_.end() || it->length < best->length))
                best = it;
        if (best == mappings_.end())
            return {nullptr, 0};
        const Mapping m = *best;
        mappings_.erase(best);
        bytes_ -= m.length;
        return m;
    }

    // Keeps `m` for a later take, letting go of the oldest kept mappings past the limit.
    void give(Mapping m) {
        std::vector<Mapping> unmapped;
        {
            std::lock_guard lock(mutex_);
            if (m.length > keptAtMost) {
                unmapped.push_back(m);
            } else {
                mappings_.push_back(m);
                bytes_ += m.length;
                while (bytes_ > keptAtMost) {
                    unmapped.push_back(mappings_.front());
                    bytes_ -= mappings_.front().length;
                    mappings_.erase(mappings_.begin());
                }
            }
        }
        for (const Mapping &u : unmapped)
            munmap(u.start, u.length);
    }

    std::size_t bytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Mapping> mappings_; // oldest first
    std::size_t bytes_ = 0;
};

// Row stride and total length of an image of `size` in a 8-, 24- or 32-bit `format`, every row
// starting on a 32-bit boundary as QImage requires of outside memory; {0, 0} when the format does
// not fit or the length would be absurd.
struct ImageLayout {
    std::size_t bytesPerLine, bytes;
};
inline ImageLayout layoutOf(QSize size, QImage::Format format) {
    if (size.isEmpty() || size.width() < 0 || size.height() < 0)
        return {0, 0};
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    if (bits != 8 && bits != 24 && bits != 32)
        return {0, 0};
    const std::size_t bytesPerLine =
        (std::size_t(size.width()) * std::size_t(bits / 8) + 3) / 4 * 4;
    const std::size_t bytes = bytesPerLine * std::size_t(size.height());
    if (bytes / bytesPerLine != std::size_t(size.height()) || bytes > (std::size_t(1) << 40))
        return {0, 0};
    return {bytesPerLine, bytes};
}

// An image over the mapping `m`, which it gives back to the kept mappings when `keep`, or
// unmaps, once the last copy of it is gone.
inline QImage imageOnMapping(Mapping m, QSize size, std::size_t bytesPerLine, QImage::Format format,
                             bool keep) {
    auto *owner = new Mapping(m);
    const QImageCleanupFunction unmap = [](void *p) {
        auto *mapping = static_cast<Mapping *>(p);
        munmap(mapping->start, mapping->length);
        delete mapping;
    };
    const QImageCleanupFunction giveBack = [](void *p) {
        auto *mapping = static_cast<Mapping *>(p);
        KeptMappings::shared().give(*mapping);
        delete mapping;
    };
    return QImage(static_cast<uchar *>(m.start), size.width(), size.height(),
                  qsizetype(bytesPerLine), format, keep ? giveBack : unmap, owner);
}

} // namespace zeroed_image_detail

// A clear image (every byte 0) whose memory comes zeroed from the system, for the large, mostly
// clear images shadows and mattes are built on: pages nothing writes are never touched, where
// QImage::fill would write (and fault in) every one of them. Large images are mapped in 2 MB
// pages (above). Any 8-, 24- or 32-bit format; a null image when the memory cannot be had.
inline QImage zeroedImage(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    using namespace zeroed_image_detail;
    const ImageLayout layout = layoutOf(size, format);
    if (layout.bytes == 0)
        return {};
    if (layout.bytes >= mappedFrom) {
        const Mapping m = mapZeroed(layout.bytes);
        if (!m.start)
            return {};
        return imageOnMapping(m, size, layout.bytesPerLine, format, false);
    }
    void *data = std::calloc(layout.bytes, 1);
    if (!data)
        return {};
    return QImage(
        static_cast<uchar *>(data), size.width(), size.height(), qsizetype(layout.bytesPerLine),
        format, [](void *p) { std::free(p); }, data);
}

// An image every pixel of which the caller writes (it comes with any bytes in it): a large one
// in the memory of a large image let go before when one fits, else mapped as above, and given
// back for reuse when it is let go; a smaller one from the allocator without any clearing pass.
inline QImage writtenImage(QSize size,
                           QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    using namespace zeroed_image_detail;
    const ImageLayout layout = layoutOf(size, format);
    if (layout.bytes >= mappedFrom) {
        Mapping m = KeptMappings::shared().take(layout.bytes);
        if (!m.start)
            m = mapZeroed(layout.bytes);
        if (m.start)
            return imageOnMapping(m, size, layout.bytesPerLine, format, true);
    }
    return QImage(size, format);
}

} // namespace pictavo
