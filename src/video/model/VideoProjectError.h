#pragma once

#include "foundation/Error.h"

#include <string>

namespace pictavo {

// A project file that exists but cannot be taken as a video project before its keys are even
// looked at. (A file that is JSON but holds a wrong key throws DecodeError instead.)
class VideoProjectError : public Error {
public:
    enum class Reason {
        notRegularFile, // a folder, a FIFO, a device where the project file belongs
        tooLarge,       // above VideoProjectStore::maxProjectBytes
        unreadable,     // no permission, or an error while reading
        notJSON,        // the text is no JSON at all
    };

    VideoProjectError(Reason reason, std::string diagnostic);
    Reason reason() const { return reason_; }
    QString localizedDescription() const override;

private:
    Reason reason_;
};

} // namespace pictavo
