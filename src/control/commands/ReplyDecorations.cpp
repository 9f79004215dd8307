#include "control/commands/ReplyDecorations.h"

#include "canvas/automation/ObjectIds.h"
#include "control/commands/CommandHost.h"

#include <algorithm>

namespace pictavo::ReplyDecorations {

nlohmann::json withID(nlohmann::json reply, CommandEditor &editor, std::int64_t index) {
    if (index < 0)
        return reply;
    reply["id"] = editor.objectIds().debugUID(index);
    return reply;
}

nlohmann::json withIgnored(nlohmann::json reply, const nlohmann::json &request,
                           const ArgTables::KeySet &known) {
    if (!request.is_object())
        return reply;
    std::vector<std::string> ignored;
    for (const auto &[key, value] : request.items())
        if (!ArgTables::transportKeys().count(key) && !known.count(key))
            ignored.push_back(key);
    if (ignored.empty())
        return reply;
    std::sort(ignored.begin(), ignored.end());
    reply["ignoredKeys"] = ignored;
    return reply;
}

nlohmann::json attachAudit(nlohmann::json reply, const ConfigApplyResult &audit,
                           const ArgTables::KeySet &consumed) {
    std::vector<std::string> ignored;
    for (const std::string &key : audit.ignored)
        if (!ArgTables::transportKeys().count(key) && !consumed.count(key))
            ignored.push_back(key);
    if (!ignored.empty())
        reply["ignoredKeys"] = ignored;
    if (!audit.invalid.empty())
        reply["invalidKeys"] = audit.invalid;
    return reply;
}

} // namespace pictavo::ReplyDecorations
