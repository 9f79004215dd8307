#pragma once

#include "document/GradientSpec.h"

#include <vector>

namespace pictavo {

// The user's gradient list in the user defaults: the built-ins first, then the user's own.
// Read afresh on every call; nothing is cached.
class GradientStore {
public:
    static constexpr const char *listKey = "PictavoGradients";
    static constexpr const char *seedKey = "PictavoGradientsSeedV3";
    static constexpr const char *legacyCustomKey = "PictavoCustomGradients";
    // Where a save keeps stored data that does not decode before replacing the list (the
    // preset stores' StoredList: the list key + "Unreadable").
    static constexpr const char *backupKey = "PictavoGradientsUnreadable";
    static constexpr const char *changedNotification = "PictavoColorPresetsChanged";

    // The list. A list stored before the current built-in set is migrated once (old seeded
    // entries dropped, the 20 built-ins put first, the user's own kept in order) and stored. With
    // nothing readable stored, the built-ins followed by the gradients kept by earlier versions,
    // not stored until the next save. Elements that do not decode are skipped; the next write
    // keeps them under backupKey before it replaces the list.
    static std::vector<GradientSpec> all();
    // Stores the list and posts changedNotification (also when the list could not be encoded).
    static void save(const std::vector<GradientSpec> &list);
    // Replaces entry `index` and saves; nothing (and no notification) when it is out of range.
    static void update(long long index, const GradientSpec &spec);
};

} // namespace pictavo
