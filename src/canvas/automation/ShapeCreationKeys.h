#pragma once

#include "document/Annotation.h"

#include <nlohmann/json.hpp>
#include <span>

// The keys of a shape's creation request ("addShape", and a shape item of a scene): the one list
// that the known-key set, the typed check and the style reader of a new shape all walk.
namespace pictavo::ShapeCreationKeys {

// The kind of value a key takes, as the typed check names it. `unchecked` keys are read
// leniently and never refused.
enum class Kind : char {
    unchecked = 0,
    number = 'n',
    integer = 'i',
    boolean = 'b',
    string = 's',
    array = 'a',
    color = 'c',
};

struct Key {
    const char *name;
    Kind kind;
    // How the new shape's style takes the value under `key` of the request (an absent or
    // unreadable value gives the style's default). The readers run in the table's order on a
    // new annotation whose tool is set; a reader may rely on what the rows before it wrote. Null
    // for the keys that place the shape (its kind, rectangle and points), which the creation
    // reads itself.
    void (*readStyle)(Annotation &a, const nlohmann::json &request, const char *key);
};

std::span<const Key> keys();

} // namespace pictavo::ShapeCreationKeys
