/*
 * Gives commands an image to work on and turns a failed load into a JSON refusal, with a fixed
 * word for programs and CapturedImage's own sentence for people.
 */
#include "control/commands/ImageFileReply.h"

#include "control/args/FailureReply.h"

#include <filesystem>

namespace pictavo {

CapturedImage::Loaded commandImage(const CommandContext &context, const std::string &path) {
    return context.image ? *context.image : CapturedImage::open(std::filesystem::path(path));
}

nlohmann::json loadFailedReply(CapturedImage::LoadFailure failure) {
    using F = CapturedImage::LoadFailure;
    // This start value also serves F::notAnImage, whose case only breaks, so `reason` holds a word
    // on each path through the switch.
    const char *reason = "notAnImage";
    switch (failure) {
    case F::notRegularFile:
        reason = "notRegularFile";
        break;
    case F::fileTooLarge:
        reason = "fileTooLarge";
        break;
    case F::unreadable:
        reason = "unreadable";
        break;
    case F::tooManyPixels:
        reason = "tooManyPixels";
        break;
    case F::notAnImage:
        break;
    }
    nlohmann::json reply = failureReply("load failed");
    reply["reason"] = reason;
    reply["message"] = CapturedImage::failureMessage(failure).toStdString();
    return reply;
}

} // namespace pictavo
