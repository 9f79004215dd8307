#pragma once

// Forward declarations for the headers of JSON-coded records: nlohmann's trees, simdjson's DOM
// values (read through JsonRead.h) and the text writer (JsonWrite.h).

#include <concepts>
#include <nlohmann/json_fwd.hpp>

namespace simdjson::dom {
class element;
class array;
} // namespace simdjson::dom

namespace pictavo::jsonread {
using Dom = simdjson::dom::element;
// Readers of DOM values are templates constrained to exactly this type, defined and instantiated
// beside simdjson's header: nlohmann's values convert implicitly to nearly anything, and plain
// overloads would be checked against the incomplete DOM type wherever that header is missing.
template <class D>
concept DomValue = std::same_as<D, Dom>;
} // namespace pictavo::jsonread

namespace pictavo::jsonwrite {
class TextWriter;
} // namespace pictavo::jsonwrite
