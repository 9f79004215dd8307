#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace pictavo::ArgTables {

// Type codes of the typed check (the values of ShapeCreationKeys::Kind): 'n' number, 'i' integer,
// 'b' boolean, 's' string, 'a' array, 'c' colour. A key table maps each key to its code, in key
// order (the order of the check).
using Spec = std::map<std::string, char>;
using KeySet = std::set<std::string>;

// Request keys that belong to the transport and never count as ignored arguments.
const KeySet &transportKeys();
// Every key the shape creation of addShape reads (the names of ShapeCreationKeys).
const KeySet &addShapeKnownKeys();
// addShapeKnownKeys plus "type": the keys a shape item of a scene may carry.
const KeySet &sceneShapeCreationKeys();
// The keys a non-shape scene item may carry, by item type ("text", "counter", "callout",
// "poly").
const std::map<std::string, KeySet> &sceneCreationKeys();
// Keys any scene item may carry besides its type's keys.
const KeySet &sceneItemMetaKeys();
// The types of the shape keys that are checked (ShapeCreationKeys' kinds but "unchecked").
const Spec &creationShapeSpec();
// The types of each creation type's keys ("rect", "text", "counter", "callout", "poly").
const std::map<std::string, Spec> &creationTypeSpecs();

// The first wrongly typed argument of `args` (keys checked in ascending order; null passes for
// every code) as "<label><key>: expected <what> (got <value>)", or none when all pass.
std::optional<std::string> validateCreationTypes(const nlohmann::json &args, const Spec &spec,
                                                 const std::string &label);

} // namespace pictavo::ArgTables
