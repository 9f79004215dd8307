/*
 * Asks the desktop's Screenshot portal for a picture and loads it into memory. takeScreenshot
 * sends the request and sorts a failure into cancelled, unavailable or plain error; a granted
 * answer carries a file address, which readPortalPicture checks, decodes and deletes.
 */
#include "platform/portal/ScreenshotPortal.h"

#include "platform/portal/PortalRequest.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace pictavo::Portal {

namespace {

// A picture of eight 8K screens is well below these; a file beyond them is not a screenshot.
constexpr qint64 kMaxFileBytes = 1024ll * 1024 * 1024;
// QImageReader counts this limit in megabytes of decoded pixels, so a small file that expands
// enormously fails to read instead of exhausting memory.
constexpr int kMaxDecodedMegabytes = 2048;

} // namespace

QImage readPortalPicture(const QString &uri, std::string *error) {
    const QUrl url(uri);
    // Nothing is deleted on the early returns: only a file that passed these checks is removed,
    // whether or not it then decodes. `error` may be null.
    if (!url.isLocalFile()) {
        if (error)
            *error = "the portal's picture is not a local file: " + uri.left(200).toStdString();
        return {};
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileBytes) {
        if (error)
            *error = info.isFile() ? "the portal's picture file is too large"
                                   : "the portal's picture file is missing";
        return {};
    }
    QImageReader reader(path);
    reader.setAllocationLimit(kMaxDecodedMegabytes);
    QImage image = reader.read();
    QFile::remove(path);
    if (image.isNull() && error)
        *error = "the portal's picture could not be read: " + reader.errorString().toStdString();
    return image;
}

Screenshot takeScreenshot(const QDBusConnection &bus, bool interactive,
                          std::chrono::milliseconds timeout) {
    Screenshot out;
    QVariantMap options;
    options.insert(QStringLiteral("modal"), interactive);
    options.insert(QStringLiteral("interactive"), interactive);
    // The user needs time to choose, so an interactive call waits at least 120 seconds: 10 s is
    // raised to 120 s, 300 s stays.
    const Answer answer = request(bus, QStringLiteral("org.freedesktop.portal.Screenshot"),
                                  QStringLiteral("Screenshot"), {QString()}, options,
                                  interactive ? std::max(timeout, kInteractiveTimeout) : timeout);
    if (answer.status != Answer::Status::granted) {
        out.cancelled = answer.status == Answer::Status::cancelled;
        out.unavailable = answer.status == Answer::Status::unavailable;
        out.error = answer.error;
        return out;
    }
    const QString uri = answer.results.value(QStringLiteral("uri")).toString();
    if (uri.isEmpty()) {
        out.error = "the portal answered without a picture";
        return out;
    }
    // A failed read leaves a null image with `error` set and both flags false.
    out.image = readPortalPicture(uri, &out.error);
    return out;
}

} // namespace pictavo::Portal
