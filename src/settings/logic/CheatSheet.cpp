/*
 * Builds the editor's shortcut list from a fixed table. Each call looks up the titles and
 * descriptions by id and passes every key cap through the modifier translation, so the result
 * follows the language at the time of the call. The table is for display only: nothing here binds
 * a key, and a changed shortcut has to be changed here too.
 */
#include "settings/logic/CheatSheet.h"

#include "foundation/KeyCombo.h"
#include "foundation/Localization.h"
#include "platform/KeyNames.h"

#include <initializer_list>

namespace pictavo::CheatSheet {

namespace {

struct CheatRow {
    const char *id;
    // An initializer_list does not own its elements; these last only until the expression that
    // calls cheatSection() ends. Rows must therefore not be stored, and cheatSection() copies
    // everything into strings before it returns.
    std::initializer_list<const char *> keys;
};

Section cheatSection(const char *titleId, std::initializer_list<CheatRow> rows) {
    Section s{L10n::shared().string(titleId), {}};
    for (const auto &r : rows) {
        Item item{L10n::shared().string(r.id), {}};
        // Each entry becomes a cap of its own, in table order: {"R", "O"} gives two caps, while
        // "←↑↓→" stays a single one.
        for (const char *k : r.keys)
            item.keys << linuxKeyCap(QString::fromUtf8(k));
        s.items.push_back(std::move(item));
    }
    return s;
}

} // namespace

QString linuxKeyCap(const QString &cap) {
    // The editor's ⌘ is Ctrl, as for every stored flag; names come from the one table of them.
    std::uint64_t flags = 0;
    // Ends up at the first character that is not a leading modifier, which is where the key itself
    // starts. In "⇧⌘S" the loop collects shift and command and stops with i = 2.
    int i = 0;
    for (; i < cap.size(); ++i) {
        // One QChar per step is enough, as the three modifier symbols each take a single UTF-16
        // unit. Shift counts only when something follows it, so a cap that is just "⇧" stays a
        // symbol.
        const QChar c = cap[i];
        if (c == QChar(0x2318))
            flags |= KeyCombo::commandFlag;
        else if (c == QChar(0x2325))
            flags |= KeyCombo::optionFlag;
        else if (c == QChar(0x21E7) && i + 1 < cap.size())
            flags |= KeyCombo::shiftFlag;
        else
            break;
    }
    // Caps without a leading modifier, such as "V", "esc" or "⌫", pass through unchanged.
    if (!flags)
        return cap;
    QString out;
    // The order of the names comes from modifierNames(), not from the cap, so "⇧⌘S" and "⌘⇧S" give
    // the same text.
    for (const std::string &name : KeyNames::modifierNames(flags))
        out += QString::fromStdString(name) + QLatin1Char('+');
    // The rest is copied as it stands, even if it is a symbol or a plus: "⌘+" becomes "Ctrl++",
    // and "⇧⇥" keeps its arrow after "Shift+".
    return out + cap.mid(i);
}

std::vector<Section> sections() {
    return {
        cheatSection("cheat.cat.file", {{"cheat.save", {"⌘S"}},
                                        {"cheat.saveAs", {"⇧⌘S"}},
                                        {"cheat.copyImage", {"⌘C"}},
                                        {"cheat.sidebar", {"⌘B"}},
                                        {"cheat.inspector", {"⌥⌘B"}},
                                        {"cheat.close", {"⌘W"}},
                                        {"cheat.settings", {"⌘,"}}}),
        cheatSection("cheat.cat.tools", {{"cheat.tool.select", {"V"}},
                                         {"cheat.tool.shape", {"R", "O"}},
                                         {"cheat.tool.arrow", {"L", "A"}},
                                         {"cheat.tool.leader", {"G"}},
                                         {"cheat.tool.pencil", {"P"}},
                                         {"cheat.tool.text", {"T"}},
                                         {"cheat.tool.callout", {"C"}},
                                         {"cheat.tool.highlight", {"H"}},
                                         {"cheat.tool.blur", {"B"}},
                                         {"cheat.tool.counter", {"N"}},
                                         {"cheat.tool.spotlight", {"S"}},
                                         {"cheat.tool.magnifier", {"M"}},
                                         {"cheat.tool.crop", {"X"}},
                                         {"cheat.tool.object", {"J"}},
                                         {"cheat.preset", {"1\u20139"}}}),
        cheatSection("cheat.cat.edit", {{"cheat.undo", {"⌘Z", "⇧⌘Z"}},
                                        {"cheat.cutCopyPaste", {"⌘X", "⌘C", "⌘V"}},
                                        {"cheat.duplicate", {"⌘D"}},
                                        {"cheat.selectAll", {"⌘A"}},
                                        {"cheat.lock", {"⌘L"}},
                                        {"cheat.group", {"⌘G", "⇧⌘G"}},
                                        {"cheat.reorder", {"⌘]", "⌘["}},
                                        {"cheat.cycle", {"⇥", "⇧⇥"}},
                                        {"cheat.nudge", {"←↑↓→"}},
                                        {"cheat.editText", {"↩"}},
                                        {"cheat.finishPen", {"↩", "esc"}},
                                        {"cheat.delete", {"⌫"}},
                                        {"cheat.deselect", {"esc"}}}),
        cheatSection("cheat.cat.view", {{"cheat.zoom", {"⌘+", "⌘\u2212"}},
                                        {"cheat.zoomActual", {"⌘0"}},
                                        {"cheat.zoomFit", {"⌘9"}},
                                        {"cheat.pan", {"space"}}}),
        cheatSection("cheat.cat.video", {{"cheat.playPause", {"space"}},
                                         {"cheat.frameStep", {"←", "→"}},
                                         {"cheat.splitClip", {"⌘B"}},
                                         {"cheat.removeRange", {"⇧⌥B"}},
                                         {"cheat.rippleDelete", {"⇧Del"}},
                                         {"cheat.trackSettings", {"⌘I"}},
                                         {"cheat.deleteKeyframe", {"⌫"}}}),
    };
}

} // namespace pictavo::CheatSheet
