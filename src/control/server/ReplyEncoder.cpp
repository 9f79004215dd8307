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
    // Runs of bytes that need no escape are copied whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
            continue;
        out.append(s, plain, i - plain);
        plain = i + 1;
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
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
        }
    }
    out.append(s, plain, std::string::npos);
    out.push_back('"');
    return true;
}

bool writeDouble(double d, std::string &out) {
    if (!std::isfinite(d))
        return false;
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        // Whole numbers below 1e15 are exact as integers; -0 is written as 0.
        out += std::to_string(static_cast<std::int64_t>(d));
        return true;
    }
    // The shortest text that reads back as the same double, laid out as nlohmann's dump() lays
    // it out, without a value and a string made for each number.
    char buf[64];
    char *end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, end);
    return true;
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
        for (const auto &item : value.get_ref<const nlohmann::json::array_t &>()) {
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
        for (const auto &[key, item] : value.get_ref<const nlohmann::json::object_t &>()) {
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
    // A large reply is written in place: only a reply that lacks its error text is copied to
    // get it (never a large one).
    const bool written = lacksError(reply) ? write(normalize(reply), out) : write(reply, out);
    if (!written)
        out = unserializableLine;
    out.push_back('\n');
    return out;
}

} // namespace pictavo::ReplyEncoder
