#pragma once

#include "document/Color.h"

#include "foundation/JsonFwd.h"
#include <cstdint>
#include <optional>

namespace pictavo {

// Smart-invert settings of one annotation. A new value starts with `invertStyle` 3, while a
// missing "invertStyle" key reads as 1; the writer leaves a key out exactly when the field equals
// its missing-key value.
struct SmartInvert {
    std::int64_t mode = 0; // 0 = off
    double sensitivity = 50;
    double minRegionWidth = -1;
    std::int64_t invertStyle = 3;
    double feather = -1;
    std::int64_t scope = 0;
    std::optional<Color> fixedColor;

    bool operator==(const SmartInvert &) const = default;

    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    static SmartInvert fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static SmartInvert fromJson(const D &value);
};

} // namespace pictavo
