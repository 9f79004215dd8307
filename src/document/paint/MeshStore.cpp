/*
 * Each operation reads the whole list from the user defaults, and edits write the whole list back.
 * Removing and updating go through all(), so any migration is finished before an index is applied,
 * then through save(), which posts the notification. Migration itself writes without posting.
 */
#include "document/paint/MeshStore.h"

#include "document/paint/HeldList.h"
#include "document/paint/MeshGradients.h"
#include "document/presets/StoredList.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace pictavo {

namespace {

StoredList<MeshSpec> storedList() {
    return StoredList<MeshSpec>(
        Defaults::standard(), MeshStore::listKey, StoredListForm::data,
        [](const nlohmann::json &e) { return MeshSpec::fromJson(e); },
        [](const MeshSpec &m) { return nlohmann::ordered_json(m.toJson()); });
}

bool contains(const std::vector<MeshSpec> &list, const MeshSpec &m) {
    return std::find(list.begin(), list.end(), m) != list.end();
}

bool inside(long long index, std::size_t count) {
    return index >= 0 && index < static_cast<long long>(count);
}

} // namespace

std::vector<MeshSpec> MeshStore::all() {
    Defaults &d = Defaults::standard();
    std::vector<MeshSpec> result = MeshGradients::builtins();
    if (holdsList(d, listKey)) {
        const auto list = storedList();
        std::vector<MeshSpec> stored = list.read();
        // Once the flag is set the stored list is returned as it is, so removed built-ins stay
        // removed.
        if (d.boolReading(seedKey))
            return stored;
        std::vector<MeshSpec> earlier = MeshGradients::legacySets();
        for (auto &m : MeshGradients::legacySetsV2())
            earlier.push_back(std::move(m));
        // A separate copy, because result grows in the loop: comparing with it would drop the
        // second of two equal user meshes.
        const std::vector<MeshSpec> current = result;
        for (auto &m : stored)
            if (!contains(earlier, m) && !contains(current, m))
                result.push_back(std::move(m));
        // Written before the flag is set: if only the write takes effect, the next call migrates
        // again and reaches the same list.
        list.write(result); // keeps unreadable elements under the backup key first
        d.setBool(seedKey, true);
        return result;
    }
    // Without the flag, a first save that removed a built-in would later be migrated and the
    // built-in would return.
    d.setBool(seedKey, true);
    return result;
}

void MeshStore::save(const std::vector<MeshSpec> &list) {
    storedList().write(list);
    NotificationCenter::shared().post(changedNotification);
}

void MeshStore::remove(long long index) {
    std::vector<MeshSpec> list = all();
    if (!inside(index, list.size()))
        return;
    list.erase(list.begin() + index);
    save(list);
}

void MeshStore::update(long long index, const MeshSpec &spec) {
    std::vector<MeshSpec> list = all();
    if (!inside(index, list.size()))
        return;
    list[std::size_t(index)] = spec;
    save(list);
}

} // namespace pictavo
