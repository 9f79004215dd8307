#pragma once

#include "foundation/Error.h"

namespace pictavo {

// A recording that could not start because the desktop would not share the screen (the user
// cancelled, no portal, no PipeWire): its localised description is the one toast the user sees.
class ScreenShareError : public Error {
public:
    using Error::Error;
};

} // namespace pictavo
