/*
 * Works out the next preset state, free preset names, card order and grid rows, keeping no state
 * of its own: the functions return new values and leave the caller's data alone. presetTransition
 * turns an event into the next PresetState, and the names are compared through samePresetName.
 */
#include "editor/framing/FramingPresetState.h"

#include "document/CodingSupport.h"

#include <algorithm>

namespace pictavo {

PresetState::Selection PresetState::selection() const {
    // Without a current preset the modified flag has no effect.
    if (!current)
        return Selection::none;
    return modified ? Selection::modified : Selection::applied;
}

bool PresetState::isCurrent(const QString &name) const {
    return current && samePresetName(*current, name);
}

bool samePresetName(const QString &a, const QString &b) {
    return coding::same(a, b);
}

PresetState presetTransition(const PresetState &state, PresetEvent event, const QString &name,
                             const QString &newName) {
    const PresetState none{};
    const PresetState applied{name, false};
    switch (event) {
    case PresetEvent::apply:
        // A click on the current preset that is not modified turns it off.
        if (state.selection() == PresetState::Selection::applied && state.isCurrent(name))
            return none;
        // Applying the current preset while it is modified ends here too: it stays current and the
        // flag is cleared.
        return applied;
    case PresetEvent::framingEdited:
        if (!state.current)
            return state;
        return {state.current, true};
    case PresetEvent::deselect:
    case PresetEvent::previousApplied:
    case PresetEvent::otherCapture:
        return none;
    case PresetEvent::updateConfirmed:
    case PresetEvent::discardChanges:
        if (!state.current)
            return state;
        return {state.current, false};
    case PresetEvent::rename:
        // Renaming some other card leaves the state as it was.
        if (!state.isCurrent(name))
            return state;
        // The flag is carried over, since a new name changes nothing in the framing.
        return {newName, state.modified};
    case PresetEvent::remove:
        return state.isCurrent(name) ? none : state;
    case PresetEvent::saved:
    case PresetEvent::captureWithDefault:
        return applied;
    }
    return state;
}

// With "Look" and "Look 2" taken, "Look" gives "Look 3".
QString uniquePresetName(const std::vector<QString> &taken, const QString &base) {
    auto used = [&](const QString &n) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const QString &t) { return samePresetName(t, n); });
    };
    if (!used(base))
        return base;
    // At most taken.size() + 1 tries: every number past that is free.
    for (std::size_t n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!used(candidate))
            return candidate;
    }
}

std::optional<std::vector<QString>>
reorderedPresetNames(std::vector<QString> names, const QString &dragged, const QString &target) {
    auto indexOf = [&](const QString &n) -> std::ptrdiff_t {
        auto it = std::find_if(names.begin(), names.end(),
                               [&](const QString &x) { return samePresetName(x, n); });
        return it == names.end() ? -1 : it - names.begin();
    };
    const std::ptrdiff_t i = indexOf(dragged);
    const std::ptrdiff_t j = indexOf(target);
    if (i < 0 || j < 0 || i == j)
        return std::nullopt;
    const QString moved = names[std::size_t(i)];
    names.erase(names.begin() + i);
    // The target is looked up again because the erase may have shifted it. In A B C D, dragging A
    // onto C finds k = 1 in B C D and inserts at 2, giving B C A D; dragging D onto B inserts at k
    // = 1, giving A D B C.
    const std::ptrdiff_t k = indexOf(target);
    const std::ptrdiff_t at =
        std::min<std::ptrdiff_t>(i < j ? k + 1 : k, std::ptrdiff_t(names.size()));
    names.insert(names.begin() + at, moved);
    return names;
}

std::vector<QString> renamedInOrder(std::vector<QString> order, const QString &oldName,
                                    const QString &newName) {
    for (QString &n : order)
        if (samePresetName(n, oldName)) {
            n = newName;
            // Stops at the first match, as a name is expected once in the order.
            break;
        }
    return order;
}

// Five cards give 2, 2, 1; a count of zero or less gives no rows.
std::vector<int> presetGridRows(int count) {
    std::vector<int> rows;
    for (int i = 0; i < count; i += 2)
        rows.push_back(std::min(2, count - i));
    return rows;
}

} // namespace pictavo
