#pragma once

#include "foundation/Error.h"

namespace pictavo {

// The capture engine's failures. The first three have fixed Japanese descriptions; the others
// are localised.
class CaptureError : public Error {
public:
    enum class Kind {
        noDisplay,         // no display holds the rectangle or the pointer
        noWallpaperWindow, // nothing draws the desktop background
        noImage,           // the capture produced no image
        notSupported,      // the desktop (Wayland) offers no portal to read the screen
        screenUnreadable,  // the X server could not be reached or refused the pixels
    };

    explicit CaptureError(Kind kind, std::string detail = {});

    Kind kind() const { return kind_; }
    QString localizedDescription() const override;
    bool operator==(const CaptureError &other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

} // namespace pictavo
