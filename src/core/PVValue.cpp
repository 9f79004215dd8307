/*
 * Builds tagged values: each factory sets the kind and at most the one field that belongs to it.
 * The other fields keep their defaults, so the member-wise comparison depends on kind and content
 * alone.
 */
#include "core/PVValue.h"

#include <utility>

namespace pictavo {

PVValue PVValue::boolean(bool b) {
    PVValue v;
    v.kind_ = Kind::boolean;
    v.bool_ = b;
    return v;
}

PVValue PVValue::number(double n) {
    PVValue v;
    v.kind_ = Kind::number;
    v.number_ = n;
    return v;
}

PVValue PVValue::string(std::string s) {
    PVValue v;
    v.kind_ = Kind::string;
    v.string_ = std::move(s);
    return v;
}

PVValue PVValue::list(std::vector<PVValue> items) {
    PVValue v;
    v.kind_ = Kind::list;
    v.items_ = std::move(items);
    return v;
}

PVValue PVValue::other() {
    PVValue v;
    v.kind_ = Kind::other;
    return v;
}

} // namespace pictavo
