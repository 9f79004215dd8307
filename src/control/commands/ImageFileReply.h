#pragma once

#include "control/commands/CommandContext.h"

#include <QSize>
#include <nlohmann/json.hpp>
#include <string>

namespace pictavo {

// The image file at `path` as a command opens it: the frame's read, made off the main thread,
// when there was one for this request; else a read now.
CapturedImage::Loaded commandImage(const CommandContext &context, const std::string &path);

// {"ok": false, "error": "load failed", "reason": why in one word ("notRegularFile",
// "fileTooLarge", "unreadable", "tooManyPixels", "notAnImage"), "message": the user's text}.
nlohmann::json loadFailedReply(CapturedImage::LoadFailure failure);

} // namespace pictavo
