#include "control/server/ReplyEncoder.h"

#include "platform/Utf8.h"

#include <cmath>
#include <cstdio>

namespace pictavo::ReplyEncoder {

namespace {

bool writeString(const std::string &s, std::string &out) {
    if (!isValidUtf8(s))
        return false;
    out.push_back('"');
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
    return true;
}

bool writeDouble(double d, std::string &out) {
    if (!std::isfinite(d))
        return false;
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        out += (std::string(buf) == "-0") ? "0" : buf;
        return true;
    }
    // nlohmann writes the shortest text that reads back as the same double.
    out += nlohmann::json(d).dump();
    return true;
}

// A refusal that names no reason.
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
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        out += "null";
        return true;
    case nlohmann::json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return true;
    case nlohmann::json::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        return true;
    case nlohmann::json::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        return true;
    case nlohmann::json::value_t::number_float:
        return writeDouble(value.get<double>(), out);
    case nlohmann::json::value_t::string:
        return writeString(value.get_ref<const std::string &>(), out);
    case nlohmann::json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                out.push_back(',');
            first = false;
            if (!write(item, out))
                return false;
        }
        out.push_back(']');
        return true;
    }
    case nlohmann::json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (const auto &[key, item] : value.items()) {
            if (!first)
                out.push_back(',');
            first = false;
            if (!writeString(key, out))
                return false;
            out.push_back(':');
            if (!write(item, out))
                return false;
        }
        out.push_back('}');
        return true;
    }
    default:
        return false; // binary values and discarded parses have no JSON form
    }
}

std::string encode(const nlohmann::json &reply) {
    std::string out;
    // Only a refusal without its reason is copied to add one; a long reply is written as it is.
    if (!(lacksError(reply) ? write(normalize(reply), out) : write(reply, out)))
        out = unserializableLine;
    out.push_back('\n');
    return out;
}

} // namespace pictavo::ReplyEncoder
