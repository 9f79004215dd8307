#pragma once

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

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

} // namespace zeroed_image_detail

// A clear image (every byte 0) whose memory comes zeroed from the system, for the large, mostly
// clear images shadows and mattes are built on: pages nothing writes are never touched, where
// QImage::fill would write (and fault in) every one of them. Large images are mapped in 2 MB
// pages (above). Any 8-, 24- or 32-bit format; a null image when the memory cannot be had.
inline QImage zeroedImage(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    using namespace zeroed_image_detail;
    if (size.isEmpty() || size.width() < 0 || size.height() < 0)
        return {};
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    if (bits != 8 && bits != 24 && bits != 32)
        return {};
    // Every scan line starts on a 32-bit boundary, as QImage requires of outside memory.
    const std::size_t bytesPerLine = (std::size_t(size.width()) * std::size_t(bits / 8) + 3) / 4 * 4;
    const std::size_t bytes = bytesPerLine * std::size_t(size.height());
    if (bytes / bytesPerLine != std::size_t(size.height()) || bytes > (std::size_t(1) << 40))
        return {};
    if (bytes >= mappedFrom) {
        const Mapping m = mapZeroed(bytes);
        if (!m.start)
            return {};
        auto *owner = new Mapping(m);
        return QImage(
            static_cast<uchar *>(m.start), size.width(), size.height(), qsizetype(bytesPerLine),
            format,
            [](void *p) {
                auto *mapping = static_cast<Mapping *>(p);
                munmap(mapping->start, mapping->length);
                delete mapping;
            },
            owner);
    }
    void *data = std::calloc(bytes, 1);
    if (!data)
        return {};
    return QImage(
        static_cast<uchar *>(data), size.width(), size.height(), qsizetype(bytesPerLine), format,
        [](void *p) { std::free(p); }, data);
}

// An image every pixel of which the caller writes: a large one mapped as above (its zeroing
// comes free), a smaller one from the allocator without any clearing pass.
inline QImage writtenImage(QSize size,
                           QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    using zeroed_image_detail::mappedFrom;
    const qsizetype bytes = qsizetype(size.width()) * qsizetype(size.height()) *
                            qsizetype(QImage::toPixelFormat(format).bitsPerPixel() / 8);
    if (size.width() > 0 && size.height() > 0 && std::size_t(bytes) >= mappedFrom)
        if (QImage mapped = zeroedImage(size, format); !mapped.isNull())
            return mapped;
    return QImage(size, format);
}

} // namespace pictavo
