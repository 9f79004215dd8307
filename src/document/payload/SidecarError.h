#pragma once

#include "foundation/Error.h"

#include <string>

namespace pictavo {

// Why an editable document could not be put into an image, or an image it carries not opened.
class SidecarError : public Error {
public:
    enum class Reason {
        notAnImage,              // the bytes are no image the readers know
        imageTooLarge,           // the image claims more pixels than are decoded
        payloadNotWritable,      // the document holds a value its file form cannot carry
        documentTooLarge,        // the document's text would exceed what a reader accepts
        encodingFailed,          // the PNG could not be written
        documentImageUnreadable, // an image the document carries does not decode
        documentImageTooLarge,   // an image the document carries claims too many pixels
    };

    // `detail` is English and goes into the diagnostic only.
    SidecarError(Reason reason, std::string detail);

    Reason reason() const { return reason_; }
    QString localizedDescription() const override;

private:
    Reason reason_;
};

} // namespace pictavo
