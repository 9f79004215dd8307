#pragma once

#include "foundation/Error.h"

namespace pictavo {

// A movie export that could not be done; `localized` is what the user is shown.
class VideoCanvasExportFail : public Error {
public:
    VideoCanvasExportFail(std::string diagnostic, QString localized)
        : Error(std::move(diagnostic), std::move(localized)) {}
};

} // namespace pictavo
