#pragma once

#include <map>
#include <string>
#include <vector>

namespace pictavo {

class Defaults;

// The inspector's per-context choices kept in the user defaults: pinned group ids (top first)
// under "inspector.pins" and the preset section's expansion under "inspector.presetsExpanded".
// Every builder of every window shares both dictionaries, so each change re-reads the stored
// dictionary and applies itself to that before writing it back whole: two windows changing pins
// keep each other's changes. A stored value of another shape counts as an empty dictionary.
class IV2PinStore {
public:
    using Pins = std::map<std::string, std::vector<std::string>>;
    using Expansion = std::map<std::string, bool>;

    static constexpr const char *pinsKey = "inspector.pins";
    static constexpr const char *expansionKey = "inspector.presetsExpanded";

    explicit IV2PinStore(Defaults &defaults);

    // The copies read at construction or at the last change.
    const Pins &pins() const { return pins_; }
    const Expansion &expansion() const { return expansion_; }
    std::vector<std::string> pins(const std::string &context) const;
    bool expanded(const std::string &context) const;

    // Appends the id (the new pin goes to the bottom) or removes its first occurrence.
    void togglePin(const std::string &context, const std::string &id);
    // Swaps the id with its neighbour `step` (−1 up, +1 down) in the stored list; false, with
    // nothing written, when the id is not pinned or the move would leave the list.
    bool movePin(const std::string &context, const std::string &id, int step);
    // Flips the context's expansion (absent counts as collapsed, so the first toggle expands).
    void toggleExpanded(const std::string &context);

    static Pins readPins(Defaults &defaults);
    static Expansion readExpansion(Defaults &defaults);

private:
    void writePins();

    Defaults &defaults_;
    Pins pins_;
    Expansion expansion_;
};

} // namespace pictavo
