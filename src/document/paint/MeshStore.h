#pragma once

#include "document/MeshSpec.h"

#include <vector>

namespace pictavo {

// The user's mesh list in the user defaults: the built-ins first, then the user's own. Read
// afresh on every call; nothing is cached.
class MeshStore {
public:
    static constexpr const char *listKey = "PictavoMeshes";
    static constexpr const char *seedKey = "PictavoMeshesSeedV3";
    // Where a save keeps stored data that does not decode before replacing the list (the
    // preset stores' StoredList: the list key + "Unreadable").
    static constexpr const char *backupKey = "PictavoMeshesUnreadable";
    static constexpr const char *changedNotification = "PictavoMeshesChanged";

    // The list. A list stored before the current built-in set is migrated once (known old
    // seeded entries dropped, the 20 built-ins put first, the user's own kept in order) and
    // stored. With nothing readable stored, the 20 built-ins, not stored until the next save.
    // Elements that do not decode are skipped; the next write keeps them under backupKey before
    // it replaces the list.
    static std::vector<MeshSpec> all();
    // Stores the list and posts changedNotification (also when the list could not be encoded).
    static void save(const std::vector<MeshSpec> &list);
    // Remove or replace entry `index` and save; nothing (and no notification) when it is out of
    // range.
    static void remove(long long index);
    static void update(long long index, const MeshSpec &spec);
};

} // namespace pictavo
