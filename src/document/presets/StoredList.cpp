/*
 * Reads and rewrites a JSON list under one defaults key while setting aside whatever cannot be
 * read. Both directions start from load(), which sorts the stored value into a list, a backup
 * entry for something that is no list, or neither when the key is missing. Replacing runs in a
 * fixed order: encode the new list, back up the unreadable old parts, then overwrite the key.
 */
#include "document/presets/StoredList.h"

#include "foundation/Base64.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"

#include <algorithm>

namespace pictavo {

namespace {

// Base64 is needed because the blob may hold bytes that are not valid UTF-8, which a JSON string
// cannot carry.
nlohmann::json bytesEntry(const std::string &bytes) {
    return {{"bytes", Base64::encode(QByteArray::fromStdString(bytes))}};
}

// A backup entry for whatever value the key holds when it is not the list it should be.
std::optional<nlohmann::json> otherValueEntry(const Defaults &d, const std::string &key) {
    // The first reader that returns a value wins, so the order of these probes decides the type
    // under which the value is backed up.
    if (auto v = d.dictionary(key))
        return nlohmann::json{{"value", *v}};
    if (auto v = d.array(key))
        return nlohmann::json{{"value", *v}};
    if (auto v = d.string(key))
        return nlohmann::json{{"value", *v}};
    if (auto v = d.integer(key))
        return nlohmann::json{{"value", *v}};
    if (auto v = d.number(key))
        return nlohmann::json{{"value", *v}};
    if (auto v = d.boolValue(key))
        return nlohmann::json{{"value", *v}};
    if (auto v = d.data(key))
        return bytesEntry(*v);
    return std::nullopt;
}

} // namespace

StoredListStorage::StoredListStorage(Defaults &defaults, std::string key, StoredListForm form)
    : defaults_(defaults), key_(std::move(key)), form_(form) {}

StoredListStorage::Stored StoredListStorage::load() const {
    Stored s;
    if (form_ == StoredListForm::data) {
        if (auto bytes = defaults_.data(key_)) {
            // With exceptions off, bad JSON comes back as a discarded value. Valid JSON that is no
            // array, such as {"a":1}, is kept parsed under "value" instead of as bytes.
            auto parsed = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
            if (parsed.is_discarded())
                s.unusable = bytesEntry(*bytes);
            else if (parsed.is_array())
                s.list = std::move(parsed);
            else
                s.unusable = nlohmann::json{{"value", std::move(parsed)}};
            return s;
        }
    }
    // An array value is also accepted where a blob belongs: its elements are as readable.
    if (auto array = defaults_.array(key_)) {
        s.list = std::move(*array);
        return s;
    }
    // A missing key leaves both members empty, so a first save has nothing to back up.
    if (defaults_.has(key_))
        s.unusable = otherValueEntry(defaults_, key_);
    return s;
}

void StoredListStorage::forEachElement(
    const std::function<void(const nlohmann::json &)> &visit) const {
    const Stored s = load();
    if (s.list)
        for (const auto &element : *s.list)
            visit(element);
}

bool StoredListStorage::replace(const nlohmann::ordered_json &array,
                                const std::function<bool(const nlohmann::json &)> &readable) const {
    // Encoding comes before any access to the store: dump() throws on a string that is not valid
    // UTF-8, and a failure here must leave both the list and its backup as they were.
    std::string text;
    try {
        text = array.dump();
    } catch (const std::exception &e) {
        logEncodeFailure(e.what());
        return false;
    }

    const Stored s = load();
    std::vector<nlohmann::json> unreadable;
    if (s.list)
        for (const auto &element : *s.list)
            if (!readable(element))
                unreadable.push_back({{"element", element}});
    if (s.unusable)
        unreadable.push_back(*s.unusable);
    // Must precede the write below, which overwrites the only other copy of these entries.
    keep(std::move(unreadable));

    // The array form goes back through the text to turn the ordered JSON into plain
    // nlohmann::json, whose objects sort their keys; the blob form keeps the field order.
    if (form_ == StoredListForm::data)
        defaults_.setData(key_, text);
    else
        defaults_.setArray(key_, nlohmann::json::parse(text));
    return true;
}

void StoredListStorage::keep(std::vector<nlohmann::json> entries) const {
    if (entries.empty())
        return;
    // The search below runs over the growing list, so two equal entries within one call are also
    // stored once.
    std::vector<nlohmann::json> kept = backup();
    std::size_t added = 0;
    for (auto &entry : entries) {
        // The same unreadable data seen by a later save again is kept once.
        if (std::find(kept.begin(), kept.end(), entry) == kept.end()) {
            kept.push_back(std::move(entry));
            ++added;
        }
    }
    if (added == 0)
        return;
    defaults_.setArray(backupKey(), nlohmann::json(kept));
    DebugLog::log("PresetStore: kept " + std::to_string(added) + " unreadable entr" +
                  (added == 1 ? "y" : "ies") + " of \"" + key_ + "\" under \"" + backupKey() +
                  "\"");
}

std::vector<nlohmann::json> StoredListStorage::backup() const {
    std::vector<nlohmann::json> out;
    if (auto array = defaults_.array(backupKey()))
        for (auto &entry : *array)
            out.push_back(std::move(entry));
    return out;
}

void StoredListStorage::logEncodeFailure(const char *reason) const {
    DebugLog::log("PresetStore: \"" + key_ + "\" not stored: " + reason);
}

} // namespace pictavo
