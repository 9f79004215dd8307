#pragma once

#include "control/args/ArgTables.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace pictavo {

class CommandEditor;

namespace ReplyDecorations {

// The reply with "id" set to the object id of the annotation at `index` (0 outside the list);
// unchanged for a negative index.
nlohmann::json withID(nlohmann::json reply, CommandEditor &editor, std::int64_t index);
// The reply with "ignoredKeys", the request's keys that are neither transport keys nor `known`,
// sorted; unchanged when there are none.
nlohmann::json withIgnored(nlohmann::json reply, const nlohmann::json &request,
                           const ArgTables::KeySet &known);

} // namespace ReplyDecorations
} // namespace pictavo
