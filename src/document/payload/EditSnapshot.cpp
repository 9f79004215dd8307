/*
 * Compares two snapshots by document content and external video state, stopping at the first
 * member that differs.
 */
#include "document/payload/EditSnapshot.h"

namespace pictavo {

bool EditSnapshot::operator==(const EditSnapshot &other) const {
    return annotations == other.annotations && framing == other.framing &&
           external == other.external && counterStarts == other.counterStarts &&
           counterPosOrder == other.counterPosOrder;
}

} // namespace pictavo
