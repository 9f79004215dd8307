#pragma once

// A list of records kept under one key of the user defaults, read element by element. Internal to
// src/document/presets: every preset and style store keeps its lists through it.
//
// One unreadable element (hand-edited, written by a newer version, synced from elsewhere) must
// not cost the user the whole list: reading keeps every element that decodes and skips the
// others. Writing never destroys what could not be read: before the new list replaces the stored
// one, every stored element that does not decode (or the whole value, when it is no list at all)
// is appended to the backup key, `key` + "Unreadable", where it stays until someone recovers it.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pictavo {

class Defaults;

// How the list is held under its key.
enum class StoredListForm {
    data,  // a byte blob: the UTF-8 JSON text of the array
    array, // an array value of the store
};

// The untyped part: raw elements in, raw elements out.
class StoredListStorage {
public:
    StoredListStorage(Defaults &defaults, std::string key, StoredListForm form);

    const std::string &key() const { return key_; }
    std::string backupKey() const { return key_ + "Unreadable"; }

    // Calls `visit` for every element of the stored list, in order. Nothing is visited when the
    // key is missing or holds no list.
    void forEachElement(const std::function<void(const nlohmann::json &)> &visit) const;

    // Stores `array` under the key, after moving every stored element that `readable` refuses,
    // or the whole stored value when it is no list, to the backup key. False when the array
    // cannot be written as JSON text (nothing changes then).
    bool replace(const nlohmann::ordered_json &array,
                 const std::function<bool(const nlohmann::json &)> &readable) const;

    // The entries kept under the backup key, oldest first. Each is an object with one member:
    // "element" (an unreadable element of the list), "value" (a stored value that was no list) or
    // "bytes" (base64 of a byte blob that was no JSON at all).
    std::vector<nlohmann::json> backup() const;

    // Notes in the diagnostic log that a list could not be encoded and was not stored.
    void logEncodeFailure(const char *reason) const;

private:
    struct Stored {
        std::optional<nlohmann::json> list;     // the stored array, when there is one
        std::optional<nlohmann::json> unusable; // a backup entry for a value that is no list
    };
    Stored load() const;
    void keep(std::vector<nlohmann::json> entries) const;

    Defaults &defaults_;
    std::string key_;
    StoredListForm form_;
};

// A list of T under one key, decoded and encoded by the record's own JSON coding.
template <class T> class StoredList {
public:
    using Decode = std::function<T(const nlohmann::json &)>;
    using Encode = std::function<nlohmann::ordered_json(const T &)>;

    StoredList(Defaults &defaults, std::string key, StoredListForm form, Decode decode,
               Encode encode)
        : storage_(defaults, std::move(key), form), decode_(std::move(decode)),
          encode_(std::move(encode)) {}

    const StoredListStorage &storage() const { return storage_; }

    // The elements that decode, in stored order; the others are skipped.
    std::vector<T> read() const {
        std::vector<T> out;
        storage_.forEachElement([&](const nlohmann::json &element) {
            if (auto value = tryDecode(element))
                out.push_back(std::move(*value));
        });
        return out;
    }

    // Every element decoded, or none when one of them does not decode (or nothing is stored).
    std::optional<std::vector<T>> readWhole() const {
        std::vector<T> out;
        bool whole = true;
        storage_.forEachElement([&](const nlohmann::json &element) {
            auto value = whole ? tryDecode(element) : std::nullopt;
            if (value)
                out.push_back(std::move(*value));
            else
                whole = false;
        });
        return whole ? std::optional(std::move(out)) : std::nullopt;
    }

    // Encodes the list and stores it, keeping unreadable stored elements under the backup key.
    // False when a value cannot be encoded (a non-finite number): nothing is stored then.
    bool write(const std::vector<T> &list) const {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        try {
            for (const T &value : list)
                array.push_back(encode_(value));
        } catch (const std::exception &e) {
            storage_.logEncodeFailure(e.what());
            return false;
        }
        return storage_.replace(array,
                                [&](const nlohmann::json &e) { return tryDecode(e).has_value(); });
    }

private:
    std::optional<T> tryDecode(const nlohmann::json &element) const {
        try {
            return decode_(element);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }

    StoredListStorage storage_;
    Decode decode_;
    Encode encode_;
};

} // namespace pictavo
