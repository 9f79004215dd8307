#include "document/paint/GradientStore.h"

#include "document/paint/HeldList.h"
#include "document/paint/LinearGradients.h"
#include "document/presets/StoredList.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace pictavo {

namespace {

StoredList<GradientSpec> storedList(const char *key) {
    return StoredList<GradientSpec>(
        Defaults::standard(), key, StoredListForm::data,
        [](const nlohmann::json &e) { return GradientSpec::fromJson(e); },
        [](const GradientSpec &g) { return nlohmann::ordered_json(g.toJson()); });
}

bool contains(const std::vector<GradientSpec> &list, const GradientSpec &g) {
    return std::find(list.begin(), list.end(), g) != list.end();
}

} // namespace

std::vector<GradientSpec> GradientStore::all() {
    Defaults &d = Defaults::standard();
    std::vector<GradientSpec> result = LinearGradients::builtins();
    if (holdsList(d, listKey)) {
        const auto list = storedList(listKey);
        std::vector<GradientSpec> stored = list.read();
        if (d.boolReading(seedKey))
            return stored;
        const std::vector<GradientSpec> legacy = LinearGradients::legacyBuiltins();
        const std::vector<GradientSpec> current = result;
        for (auto &g : stored)
            if (!contains(legacy, g) && !contains(current, g))
                result.push_back(std::move(g));
        list.write(result); // keeps unreadable elements under the backup key first
        d.setBool(seedKey, true);
        return result;
    }
    // Nothing readable: the built-ins, then what earlier versions kept as the user's own. What
    // is stored stays until a save, which keeps it under the backup key before replacing it.
    d.setBool(seedKey, true);
    for (auto &g : storedList(legacyCustomKey).read())
        result.push_back(std::move(g));
    return result;
}

void GradientStore::save(const std::vector<GradientSpec> &list) {
    storedList(listKey).write(list);
    NotificationCenter::shared().post(changedNotification);
}

void GradientStore::update(long long index, const GradientSpec &spec) {
    std::vector<GradientSpec> list = all();
    if (index < 0 || index >= static_cast<long long>(list.size()))
        return;
    list[std::size_t(index)] = spec;
    save(list);
}

} // namespace pictavo
