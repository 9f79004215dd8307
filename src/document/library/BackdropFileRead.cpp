#include "document/library/BackdropFileRead.h"

#include "platform/ImageSignature.h"
#include "platform/UserFileRead.h"

#include <QFile>
#include <QImageReader>
#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace pictavo::BackdropFileRead {

namespace {

// The formats wallpapers come in. SVG, icons, TGA and the like are left out: each is one more
// parser that a file named by the desktop's settings could reach.
constexpr std::array<const char *, 6> wallpaperFormats{"png", "jpeg", "webp", "tiff", "bmp", "gif"};

bool isWallpaperFormat(const QByteArray &format) {
    for (const char *f : wallpaperFormats)
        if (format == f)
            return true;
    return false;
}

std::optional<QImage> refuseBackdrop(std::string *why, std::string reason) {
    if (why)
        *why = std::move(reason);
    return std::nullopt;
}

} // namespace

std::optional<QImage> read(const std::filesystem::path &file, std::string *why) {
    if (const auto failure = UserFileRead::check(file, maxFileBytes)) {
        if (*failure == UserFileRead::Failure::tooLarge)
            return refuseBackdrop(why, "it is larger than the " + std::to_string(maxFileBytes) +
                                           " bytes read");
        return refuseBackdrop(why, std::string("it is ") + UserFileRead::describe(*failure));
    }
    // Opened without waiting: a FIFO swapped in after the check never blocks the reader.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    QFile device;
    if (fd < 0 || !device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return refuseBackdrop(why, "it is unreadable");
    }
    const QByteArray head = device.peek(16);
    if (!isWallpaperFormat(ImageSignature::formatOf(head)))
        return refuseBackdrop(why, "it is not a PNG, JPEG, WebP, TIFF, BMP or GIF picture");
    QImageReader reader(&device);
    ImageSignature::pinFormat(reader, head);
    reader.setAutoTransform(true);
    // Four bytes a pixel: a picture of 16-bit channels at the largest size is refused by the
    // decoder rather than taking twice the memory.
    reader.setAllocationLimit(int(maxPixels * 4 / (1024 * 1024) + 1));
    const QSize size = reader.size();
    if (!size.isValid())
        return refuseBackdrop(why, "it gives no picture size");
    if (size.width() > maxSide || size.height() > maxSide ||
        std::int64_t(size.width()) * size.height() > maxPixels)
        return refuseBackdrop(why, "it is " + std::to_string(size.width()) + "x" +
                                       std::to_string(size.height()) + " pixels, more than the " +
                                       std::to_string(maxPixels) + " read");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return refuseBackdrop(why, "it cannot be decoded: " + reader.errorString().toStdString());
    return image;
}

} // namespace pictavo::BackdropFileRead
