#pragma once

#include <QByteArray>
#include <QImage>
#include <future>
#include <optional>

namespace pictavo {

// A picture's PNG bytes encoded on a thread of their own while the caller goes on: the main
// thread starts the encode as soon as it holds the picture and takes the bytes once it needs
// them, for that same picture only (its pixels, by cacheKey). Empty, it answers nothing.
class PendingPNG {
public:
    PendingPNG() = default;
    static PendingPNG start(const QImage &picture);

    // The bytes of `picture` when it is the one this encode started from (waiting for the
    // encode to end); none for another picture, a failed encode, or when empty. Taking empties.
    std::optional<QByteArray> take(const QImage &picture);
    bool pending() const { return bytes_.valid(); }

private:
    qint64 key_ = 0;
    std::future<std::optional<QByteArray>> bytes_;
};

} // namespace pictavo
