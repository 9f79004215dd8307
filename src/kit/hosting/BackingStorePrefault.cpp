#include "kit/hosting/BackingStorePrefault.h"

#include "platform/PagePopulate.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

namespace pictavo::BackingStorePrefault {

std::optional<std::shared_future<bool>> start(QWidget &window) {
    // Only X's backing store is one image made when it is sized and kept from then on; asking
    // another platform's for its device outside a paint may find no buffer yet.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    QBackingStore *store = window.backingStore();
    if (!store || window.size().isEmpty())
        return std::nullopt;
    // The size the first frame's sync gives it, so that the sync keeps this image.
    if (store->size() != window.size())
        store->resize(window.size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    const auto *image = static_cast<const QImage *>(device);
    const uchar *bits = image->constBits(); // const: no detach, the store's own memory
    const auto bytes = std::size_t(image->sizeInBytes());
    if (!bits || bytes == 0)
        return std::nullopt;
    // Should the store be resized meanwhile, the old range is refused or populates what lies
    // there now: nothing is written either way.
    return PagePopulate::inBackground(bits, bytes);
}

} // namespace pictavo::BackingStorePrefault
