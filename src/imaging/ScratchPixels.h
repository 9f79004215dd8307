#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictavo {

// Pixels one thread keeps for the images it makes and drops within one call, again and again: a
// slider step draws rings and composes layers of the same sizes on every step, and memory freed
// and taken back at these sizes comes as new pages to fault in each time. Kept as a
// thread_local by its user, one per kind of image. An image lent out holds the pixels until it
// (and every copy of it) is gone; asked meanwhile (a nested draw), or for more than `keptBytes`,
// it makes an image of its own. The pixels are not cleared: the caller fills what it reads.
// An image lent out must not outlive the thread, nor be kept past the call that asked for it.
class ScratchPixels {
public:
    explicit ScratchPixels(std::size_t keptBytes) : keptBytes_(keptBytes) {}
    ScratchPixels(const ScratchPixels &) = delete;
    ScratchPixels &operator=(const ScratchPixels &) = delete;

    // A 32-bit image of `size` in `format`; null when `size` is empty or cannot be had.
    QImage image(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
    // Whether an image holds the kept pixels now, for tests.
    bool lent() const { return lent_; }

private:
    std::vector<std::uint32_t> pixels_;
    std::size_t keptBytes_;
    bool lent_ = false;
};

} // namespace pictavo
