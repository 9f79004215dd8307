#pragma once

// The operations shared by every row of presets with fixed built-ins and a saved list: the shape
// and line style stores and the per-tool annotation presets. Internal to src/document/presets.

#include "document/presets/PresetRef.h"
#include "document/presets/StoredList.h"
#include "foundation/JsonRead.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pictavo {

template <class T> class PresetRow {
public:
    using Entry = PresetEntry<T>;

    // `customKey` holds the saved list (JSON text), `hiddenKey` the indices of the built-ins the
    // user removed.
    PresetRow(Defaults &defaults, std::string customKey, std::string hiddenKey,
              std::vector<T> builtins, typename StoredList<T>::Decode decode,
              typename StoredList<T>::Encode encode)
        : custom_(defaults, std::move(customKey), StoredListForm::data, std::move(decode),
                  std::move(encode)),
          hidden_(
              defaults, std::move(hiddenKey), StoredListForm::array,
              [](const nlohmann::json &v) { return jsonread::integer(v, "hidden"); },
              [](const std::int64_t &i) { return nlohmann::ordered_json(i); }),
          builtins_(std::move(builtins)) {}

    const std::vector<T> &builtins() const { return builtins_; }

    // The hidden indices are read as one whole: a single element that is no integer makes the
    // value unusable, and nothing is hidden until the next hide replaces it.
    std::set<std::int64_t> hiddenBuiltins() const {
        const auto list = hidden_.readWhole().value_or(std::vector<std::int64_t>{});
        return {list.begin(), list.end()};
    }

    std::vector<T> custom() const { return custom_.read(); }
    bool saveCustom(const std::vector<T> &list) const { return custom_.write(list); }

    // Visible built-ins in built-in order, then every saved preset in saved order.
    std::vector<Entry> visible() const {
        std::vector<Entry> out;
        const auto hidden = hiddenBuiltins();
        for (std::size_t i = 0; i < builtins_.size(); ++i)
            if (!hidden.count(static_cast<std::int64_t>(i)))
                out.push_back({builtins_[i], PresetRef::builtin(static_cast<std::int64_t>(i))});
        auto saved = custom();
        for (std::size_t j = 0; j < saved.size(); ++j)
            out.push_back({std::move(saved[j]), PresetRef::custom(static_cast<std::int64_t>(j))});
        return out;
    }

    // Nothing happens for an index outside the saved list.
    void removeCustom(std::int64_t j) const {
        auto list = custom();
        if (j < 0 || j >= static_cast<std::int64_t>(list.size()))
            return;
        list.erase(list.begin() + j);
        saveCustom(list);
    }

    // The hidden set only grows; the index is not checked against the built-ins.
    void hideBuiltin(std::int64_t i) const {
        auto hidden = hiddenBuiltins();
        hidden.insert(i);
        hidden_.write(std::vector<std::int64_t>(hidden.begin(), hidden.end()));
    }

    // The entry at a position of `visible()`: nothing when the position is outside the row.
    std::optional<Entry> at(std::int64_t position) const {
        auto row = visible();
        if (position < 0 || position >= static_cast<std::int64_t>(row.size()))
            return std::nullopt;
        return std::move(row[static_cast<std::size_t>(position)]);
    }

    void removeVisible(std::int64_t position) const {
        const auto entry = at(position);
        if (!entry)
            return;
        if (entry->ref.isBuiltin())
            hideBuiltin(entry->ref.index);
        else
            removeCustom(entry->ref.index);
    }

    const StoredList<T> &customList() const { return custom_; }

private:
    StoredList<T> custom_;
    StoredList<std::int64_t> hidden_;
    std::vector<T> builtins_;
};

} // namespace pictavo
