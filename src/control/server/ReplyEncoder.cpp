#include "control/server/ReplyEncoder.h"

#include "foundation/PeerJsonWriter.h"
#include "platform/Utf8.h"

namespace pictavo::ReplyEncoder {

namespace {

bool writeValue(const nlohmann::json &value, PeerJsonWriter &w) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        w.null();
        return true;
    case nlohmann::json::value_t::boolean:
        w.boolean(value.get<bool>());
        return true;
    case nlohmann::json::value_t::number_integer:
        w.integer(value.get<std::int64_t>());
        return true;
    case nlohmann::json::value_t::number_unsigned:
        w.unsignedInteger(value.get<std::uint64_t>());
        return true;
    case nlohmann::json::value_t::number_float:
        return w.number(value.get<double>());
    case nlohmann::json::value_t::string: {
        const auto &s = value.get_ref<const std::string &>();
        if (!isValidUtf8(s))
            return false;
        w.string(s);
        return true;
    }
    case nlohmann::json::value_t::array:
        w.beginArray();
        for (const auto &item : value.get_ref<const nlohmann::json::array_t &>())
            if (!writeValue(item, w))
                return false;
        w.endArray();
        return true;
    case nlohmann::json::value_t::object:
        w.beginObject();
        for (const auto &[key, item] : value.get_ref<const nlohmann::json::object_t &>()) {
            if (!isValidUtf8(key))
                return false;
            w.key(key);
            if (!writeValue(item, w))
                return false;
        }
        w.endObject();
        return true;
    default:
        return false; // binary values and discarded parses have no JSON form
    }
}

// Whether the reply is one that normalize() completes with the default error text.
bool lacksError(const nlohmann::json &reply) {
    if (!reply.is_object() || reply.empty())
        return false;
    const auto ok = reply.find("ok");
    return ok != reply.end() && ok->is_boolean() && !ok->get<bool>() && !reply.contains("error");
}

} // namespace

nlohmann::json normalize(nlohmann::json reply) {
    if (lacksError(reply))
        reply["error"] = missingErrorText;
    return reply;
}

bool write(const nlohmann::json &value, std::string &out) {
    PeerJsonWriter w(out, PeerJsonWriter::Numbers::controlReply);
    return writeValue(value, w);
}

std::string encode(const nlohmann::json &reply) {
    std::string out;
    // A large reply is written in place: only a reply that lacks its error text is copied to
    // get it (never a large one).
    const bool written = lacksError(reply) ? write(normalize(reply), out) : write(reply, out);
    if (!written)
        out = unserializableLine;
    out.push_back('\n');
    return out;
}

} // namespace pictavo::ReplyEncoder
