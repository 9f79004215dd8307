/*
 * Holds the pins and the expansion flags as maps in memory and converts them to and from JSON
 * dictionaries. Lookups answer from memory alone, so a change made through another store shows up
 * here only after this one makes a change of the same kind. Looking up an unknown context gives no
 * pins, or collapsed, and adds no entry.
 */
#include "kit/inspector/IV2PinStore.h"

#include "platform/Defaults.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pictavo {

IV2PinStore::IV2PinStore(Defaults &defaults)
    : defaults_(defaults), pins_(readPins(defaults)), expansion_(readExpansion(defaults)) {}

IV2PinStore::Pins IV2PinStore::readPins(Defaults &defaults) {
    const auto stored = defaults.dictionary(pinsKey);
    if (!stored || !stored->is_object())
        return {};
    Pins out;
    for (const auto &[context, list] : stored->items()) {
        // One malformed entry rejects the whole dictionary, including contexts already copied into
        // out, so callers get all of it or none.
        if (!list.is_array())
            return {};
        auto &ids = out[context];
        for (const auto &id : list) {
            if (!id.is_string())
                return {};
            ids.push_back(id.get<std::string>());
        }
    }
    return out;
}

IV2PinStore::Expansion IV2PinStore::readExpansion(Defaults &defaults) {
    const auto stored = defaults.dictionary(expansionKey);
    if (!stored || !stored->is_object())
        return {};
    Expansion out;
    for (const auto &[context, flag] : stored->items()) {
        if (!flag.is_boolean())
            return {};
        out[context] = flag.get<bool>();
    }
    return out;
}

std::vector<std::string> IV2PinStore::pins(const std::string &context) const {
    const auto it = pins_.find(context);
    return it == pins_.end() ? std::vector<std::string>{} : it->second;
}

bool IV2PinStore::expanded(const std::string &context) const {
    const auto it = expansion_.find(context);
    return it != expansion_.end() && it->second;
}

void IV2PinStore::writePins() {
    nlohmann::json dict = nlohmann::json::object();
    // A context whose last pin was removed is still written, as an empty array, which readPins
    // accepts.
    for (const auto &[context, ids] : pins_)
        dict[context] = ids;
    defaults_.setDictionary(pinsKey, dict);
}

void IV2PinStore::togglePin(const std::string &context, const std::string &id) {
    pins_ = readPins(defaults_);
    auto &list = pins_[context];
    if (const auto it = std::find(list.begin(), list.end(), id); it != list.end())
        list.erase(it);
    else
        list.push_back(id);
    writePins();
}

bool IV2PinStore::movePin(const std::string &context, const std::string &id, int step) {
    pins_ = readPins(defaults_);
    const auto found = pins_.find(context);
    if (found == pins_.end())
        return false;
    auto &list = found->second;
    const auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end())
        return false;
    const auto i = it - list.begin();
    // With three pins, moving the last one down gives i = 2 and j = 3, which is outside the list,
    // so nothing is swapped. The reloaded pins_ stays in memory even then.
    const auto j = i + step;
    if (j < 0 || j >= std::ptrdiff_t(list.size()))
        return false;
    std::swap(list[std::size_t(i)], list[std::size_t(j)]);
    writePins();
    return true;
}

void IV2PinStore::toggleExpanded(const std::string &context) {
    expansion_ = readExpansion(defaults_);
    // expanded() must look at the map just reloaded, otherwise the flip would start from an old
    // value.
    expansion_[context] = !expanded(context);
    nlohmann::json dict = nlohmann::json::object();
    for (const auto &[c, flag] : expansion_)
        dict[c] = flag;
    defaults_.setDictionary(expansionKey, dict);
}

} // namespace pictavo
