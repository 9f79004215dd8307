#include "editor/video/PendingPNG.h"

#include "imaging/PNGBytes.h"

#include <QThreadPool>
#include <memory>

namespace pictavo {

PendingPNG PendingPNG::start(const QImage &picture) {
    PendingPNG p;
    if (picture.isNull())
        return p;
    p.key_ = picture.cacheKey();
    auto promise = std::make_shared<std::promise<std::optional<QByteArray>>>();
    p.bytes_ = promise->get_future();
    // The worker holds its own reference to the pixels: the caller may let go of its picture,
    // and dropping an encode it no longer wants does not wait for it.
    QThreadPool::globalInstance()->start([promise, picture] {
        try {
            promise->set_value(pngBytes(picture));
        } catch (...) {
            promise->set_value(std::nullopt);
        }
    });
    return p;
}

std::optional<QByteArray> PendingPNG::take(const QImage &picture) {
    if (!bytes_.valid())
        return std::nullopt;
    std::future<std::optional<QByteArray>> bytes = std::move(bytes_);
    const bool same = !picture.isNull() && picture.cacheKey() == key_;
    key_ = 0;
    if (!same)
        return std::nullopt; // another picture: the encode ends unheard
    return bytes.get();
}

} // namespace pictavo
