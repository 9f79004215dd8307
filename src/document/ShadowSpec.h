#pragma once

#include "document/Color.h"

#include "foundation/JsonFwd.h"
#include <optional>
#include <string_view>
#include <vector>

namespace pictavo {

// One layer of a shadow stack (annotations, the framed card, styles and presets).
struct ShadowSpec {
    enum class Kind { drop, inner, contact, cast, long_, longSolid, hard };
    enum class Blend { normal, multiply };
    enum class Contour { linear, gaussian, ring };

    Kind type = Kind::drop;
    std::vector<double> color{0, 0, 0}; // sRGB r, g, b; further entries are ignored
    double opacity = 0.5;
    double offsetX = 0;
    double offsetY = 6;
    double blur = 8;
    double spread = 0;
    Blend blend = Blend::normal;
    bool knockout = false;
    double grain = 0;
    Contour contour = Contour::gaussian;
    bool useGlobalLight = false;
    double taper = 0;

    bool operator==(const ShadowSpec &) const = default;

    // The layer equivalent to an annotation's simple shadow of strength s and opacity o.
    static ShadowSpec legacyDrop(double strength, double opacity, std::vector<double> color);
    // Opaque colour from the first three entries (missing ones count as 0).
    Color colorNS() const;

    static std::string_view rawValue(Kind k);
    static std::optional<Kind> kindFromRaw(std::string_view text);
    static std::string_view rawValue(Blend b);
    static std::string_view rawValue(Contour c);

    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // Lenient: every key optional, unknown kind texts read as drop, "linearBurn" as multiply.
    static ShadowSpec fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static ShadowSpec fromJson(const D &value);
};

} // namespace pictavo
