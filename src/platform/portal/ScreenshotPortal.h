#pragma once

#include <QDBusConnection>
#include <QImage>
#include <chrono>
#include <string>

namespace pictavo::Portal {

// How long the desktop may take for a picture it takes without asking (a chooser the user
// answers gets longer: see takeScreenshot).
inline constexpr std::chrono::milliseconds kScreenshotTimeout{10000};
inline constexpr std::chrono::milliseconds kInteractiveTimeout{120000};

struct Screenshot {
    QImage image; // null when none
    bool cancelled = false;
    bool unavailable = false; // no Screenshot portal answered the call at all
    std::string error;        // English, for the diagnostic log
};

// A picture of the desktop from org.freedesktop.portal.Screenshot: every output in one picture,
// without the desktop's own dialog unless `interactive` (then the user picks a window, an area
// or a screen in the desktop's chooser). The portal's file is read (bounded in size) and
// removed: it was written for this request alone.
Screenshot takeScreenshot(const QDBusConnection &bus, bool interactive,
                          std::chrono::milliseconds timeout = kScreenshotTimeout);

// The picture the portal wrote at `uri` (a file URL), read and removed; `error` says why not.
QImage readPortalPicture(const QString &uri, std::string *error);

} // namespace pictavo::Portal
