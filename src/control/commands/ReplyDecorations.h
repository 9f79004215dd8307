#pragma once

#include "canvas/automation/BulkConfig.h"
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

// The reply with the audit of a bulk configuration: "ignoredKeys", the audit's ignored keys in
// its order less the transport keys and `consumed` (the command's own keys), when any remain;
// "invalidKeys", each refused key with its reason, when any was refused.
nlohmann::json attachAudit(nlohmann::json reply, const ConfigApplyResult &audit,
                           const ArgTables::KeySet &consumed);

} // namespace ReplyDecorations
} // namespace pictavo
