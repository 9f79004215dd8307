#pragma once

// Forward declarations for the headers of JSON-coded records: nlohmann's trees, simdjson's DOM
// values (read through JsonRead.h) and the text writer (JsonWrite.h).

#include <concepts>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <type_traits>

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

// The members under the keys a record names, gathered in one walk (JsonReadDom.h).
template <class V, std::size_t N> class KnownMembers;
template <class O> struct IsKnownMembers : std::false_type {};
template <class V, std::size_t N> struct IsKnownMembers<KnownMembers<V, N>> : std::true_type {};
// What the optional readers look a member up in: an object of the DOM, or KnownMembers.
template <class O>
concept MemberLookup = DomValue<O> || IsKnownMembers<O>::value;
} // namespace pictavo::jsonread

namespace pictavo::jsonwrite {
class TextWriter;
} // namespace pictavo::jsonwrite
