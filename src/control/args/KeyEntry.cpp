#include "control/args/KeyEntry.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/JsonDescribe.h"
#include "control/args/MessageError.h"
#include "control/args/ParseEase.h"

namespace pictavo {

namespace {

using json = nlohmann::json;

// A number that is not a boolean, within the argument limit.
std::optional<double> keyEntryNumber(const json &value) {
    return value.is_boolean() ? std::nullopt : OptionReaders::boundedNumber(value);
}

KeyEntry keyEntryFrom(const json &element, const std::string &at) {
    if (!element.is_object())
        throw MessageError(at + ": expected an object (got " + describe(element) + ")");
    KeyEntry entry;
    const json *t = OptionReaders::find(element, "t");
    const auto time = t ? keyEntryNumber(*t) : std::nullopt;
    if (!time)
        throw MessageError(at + ".t: expected a number (got " + describe(t) + ")");
    entry.t = *time;

    if (const json *given = OptionReaders::find(element, "params")) {
        const json params = parsedWhenText(*given);
        if (!params.is_object())
            throw MessageError(at + ".params must be an object {key: value, \xE2\x80\xA6}");
        for (const auto &[key, value] : params.items()) {
            const auto n = keyEntryNumber(value);
            if (!n)
                throw MessageError(at + ".params." + key + ": expected a number (got " +
                                   describe(value) + ")");
            putKeyValue(entry.values, key, *n);
        }
    }
    if (const json *key = OptionReaders::find(element, "key");
        key && key->is_string() && !key->get_ref<const std::string &>().empty()) {
        const std::string &name = key->get_ref<const std::string &>();
        const json *value = OptionReaders::find(element, "value");
        const auto n = value ? keyEntryNumber(*value) : std::nullopt;
        if (!n)
            throw MessageError(at + ": missing value for key '" + name +
                               "' (pass value, or use params:{\xE2\x80\xA6})");
        putKeyValue(entry.values, name, *n);
    }
    for (const auto &[key, value] : entry.values)
        if (!KeyframeOps::isKeyableKey(key))
            throw MessageError(at + ": unknown key '" + key +
                               "'. Valid keys: " + KeyframeOps::validKeysList());

    if (const json *cp = OptionReaders::find(element, "cp")) {
        const auto numbers = controlPointNumbers(*cp);
        if (!numbers || numbers->size() != 4 || !((*numbers)[0] >= 0 && (*numbers)[0] <= 1) ||
            !((*numbers)[2] >= 0 && (*numbers)[2] <= 1))
            throw MessageError(at + ".cp must be [x1,y1,x2,y2] with x1/x2 within 0..1");
        entry.easeCP = *numbers;
    } else if (const json *ease = OptionReaders::find(element, "ease")) {
        try {
            entry.ease = parseEase(*ease);
        } catch (const MessageError &error) {
            throw MessageError(at + ".ease: " + error.message);
        }
    }
    if (entry.values.empty() && !entry.ease && !entry.easeCP)
        throw MessageError(at + ": pass params:{key: value, \xE2\x80\xA6} (or key+value), "
                                "optionally ease/cp");
    return entry;
}

} // namespace

void putKeyValue(KeyframeOps::KeyValues &values, const std::string &key, double value) {
    for (auto &[k, v] : values)
        if (k == key) {
            v = value;
            return;
        }
    values.emplace_back(key, value);
}

std::optional<std::vector<double>> controlPointNumbers(const nlohmann::json &value) {
    if (!value.is_array())
        return std::nullopt;
    std::vector<double> out;
    for (const json &v : value)
        if (const auto n = OptionReaders::numberOrFlag(v))
            out.push_back(*n);
    return out;
}

std::vector<KeyEntry> parseKeyEntries(const nlohmann::json *value, const std::string &label) {
    const json list = value ? parsedWhenText(*value) : json();
    if (!list.is_array())
        throw MessageError(label + " must be an array of {t, params:{\xE2\x80\xA6}} objects");
    if (list.empty())
        throw MessageError(label + " is empty");
    std::vector<KeyEntry> entries;
    entries.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        entries.push_back(keyEntryFrom(list[i], label + "[" + std::to_string(i) + "]"));
    return entries;
}

} // namespace pictavo
