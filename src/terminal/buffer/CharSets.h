#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace pictavo::term {

// The 94-character sets that the designation sequences select: for each designator (the final
// byte of the sequence), the printable ASCII bytes the set replaces and the character (UTF-8)
// each is shown as. A byte missing from a table prints as itself.
class CharSets {
public:
    using Table = std::map<std::uint8_t, std::string>;

    // Built once on first use; shared and immutable.
    static const std::map<std::uint8_t, Table> &all();
    // The table of a designator, or null when the designator is unknown.
    static const Table *find(std::uint8_t designator);

private:
    static std::map<std::uint8_t, Table> initAll();
};

} // namespace pictavo::term
