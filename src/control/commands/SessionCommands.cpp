/*
 * Answers the commands about the session itself: its log and timing, the catalogue of commands,
 * and the state of the open editor. The timeline works on log entries handed to it, and the
 * catalogue on a search text and a test of which commands run, so the bodies registered at the end
 * mostly fetch data and pass it on. Bodies that cannot do without an editor go through withEditor;
 * the others answer without one.
 */
#include "control/commands/SessionCommands.h"

#include "canvas/automation/OptionReaders.h"
#include "control/catalogue/CommandManifest.h"
#include "control/catalogue/CommandSets.h"
#include "control/commands/CommandHost.h"
#include "control/commands/CommandLog.h"
#include "control/commands/CommandRegistry.h"
#include "control/commands/SessionCommandDates.h"
#include "document/Tool.h"
#include "document/library/HistoryStore.h"
#include "platform/NotificationCenter.h"

#include <array>
#include <cmath>

namespace pictavo::SessionCommands {

namespace {

using json = nlohmann::json;

// The manifest appends this to the description of each selection setter, hence the leading space.
const char *const targetingSentence =
    " Target: index/id (or indices) selects the annotation(s) first; without it the current "
    "selection is used, and with nothing selected the DEFAULT STYLE for new annotations changes "
    "instead (no existing annotation is touched).";

const char *const namingText =
    "cmd names are camelCase (addText). snake_case spellings (add_text) are accepted as aliases. "
    "MCP named tools are pictavo_<cmd>; a few legacy tools keep snake_case names (pictavo_add_text "
    "\xE2\x86\x92 addText, pictavo_add_shape \xE2\x86\x92 addShape). Note `arrow` is an arrow-KEY "
    "nudge, not the arrow shape (addShape shape:\"arrow\")";

// The tools' names in code order.
constexpr std::array<const char *, ToolInfo::count> toolNames{
    "select",   "arrow",   "line",    "leader",  "pencil",    "rect",      "ellipse", "highlight",
    "blur",     "counter", "text",    "callout", "spotlight", "magnifier", "crop",    "object",
    "triangle", "star",    "polygon", "curve",   "heart",     "pen"};

json ok() {
    return {{"ok", true}};
}

json noEditor() {
    return {{"ok", false}, {"error", "no editor"}};
}

// Folds only the letters A to Z. The bytes of other UTF-8 characters stay as they are, in the
// query as in the texts searched, so the two still match.
std::string lower(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string> words(const std::string &query) {
    std::vector<std::string> out;
    std::string word;
    // The added space closes the last word, which would otherwise never be pushed. "add, text"
    // gives "add" and "text"; the empty word between the comma and the space is skipped.
    for (char c : query + ' ') {
        if (c == ' ' || c == ',') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

// The number under `key` when it is a finite number.
std::optional<double> numberAt(const json &entry, const char *key) {
    const json *v = OptionReaders::find(entry, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

json tools() {
    json out = json::object();
    // The raw value serves both as the position in toolNames and as the number reported, so that
    // table must follow the order of the raw values: "arrow" stands at position 1 and is reported
    // as 1.
    for (Tool tool : ToolInfo::allCases())
        if (tool != Tool::select && tool != Tool::crop) // they never make an annotation
            out[toolNames[static_cast<std::size_t>(ToolInfo::rawValue(tool))]] =
                ToolInfo::rawValue(tool);
    return out;
}

template <class F> CommandBody withEditor(F f) {
    // The function is captured by value because the body outlives this call; the editor is looked
    // up anew on each run.
    return [f](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        return editor ? f(*editor) : noEditor();
    };
}

// The newest 600 playhead draw samples as [host, lag, t, src], rounded to what a reader
// compares (milliseconds, hundredths of a millisecond); the editor's log is emptied all the same.
json headLog(CommandEditor &editor) {
    constexpr std::size_t kept = 600;
    const std::vector<std::array<double, 4>> drawn = editor.debugDrainHeadLog();
    // Scale 1000 keeps three decimals and 100 keeps two: 1.23456 becomes 1.235 or 1.23.
    const auto rounded = [](double v, double scale) { return std::round(v * scale) / scale; };
    json samples = json::array();
    // With 1000 samples the loop starts at 400, with 600 or fewer at 0. The sizes are compared
    // first because the unsigned subtraction would wrap round for a short log.
    for (std::size_t i = drawn.size() > kept ? drawn.size() - kept : 0; i < drawn.size(); ++i) {
        const auto &[host, lag, t, src] = drawn[i];
        samples.push_back({rounded(host, 1000), rounded(lag, 100), rounded(t, 1000), src});
    }
    return {{"ok", true}, {"samples", std::move(samples)}};
}

} // namespace

// Splits the session's time into work done by commands and the waiting between them. A command at
// t 1 with ms 500 ends at 1.5; if the next starts at 2, its gap is 0.5. The first gap counts from
// 0, so these two give a client gap of 1.5 seconds, a server time of 0.5 from the first command,
// and a span of 2.
json sessionTimeline(const std::vector<json> &entries) {
    json rows = json::array();
    double prevEnd = 0, totalGap = 0, totalMs = 0, span = 0;
    std::int64_t commands = 0;
    for (const json &entry : entries) {
        const bool isMark = entry.is_object() && entry.contains("mark");
        if (!isMark)
            ++commands;
        const auto t = numberAt(entry, "t");
        if (t)
            span = std::max(span, *t);
        // Marks and entries without a time are handed through unchanged and have no gap. A mark is
        // not counted as a command, yet its time can still extend the span.
        if (!t || isMark) {
            rows.push_back(entry);
            continue;
        }
        // A command that starts before the previous one has ended would give a negative gap; it
        // counts as 0.
        const double gap = std::max(0.0, *t - prevEnd);
        totalGap += gap;
        // Without a duration the end of this command is unknown, so prevEnd stays and the next gap
        // is measured from the earlier end.
        if (const auto ms = numberAt(entry, "ms")) {
            totalMs += *ms;
            prevEnd = *t + *ms / 1000;
        }
        json row = entry;
        // Only the row shows the rounded gap; the total adds up the exact ones, so rounding errors
        // do not pile up.
        row["gap"] = roundHalfAway(gap, 3);
        rows.push_back(std::move(row));
    }
    return {{"ok", true},
            {"rows", std::move(rows)},
            {"summary",
             {{"spanSec", roundHalfAway(span, 2)},
              {"commands", commands},
              {"serverSec", roundHalfAway(totalMs / 1000, 1)},
              {"clientGapSec", roundHalfAway(totalGap, 2)}}}};
}

json manifest(const std::string &query) {
    return manifest(query, CommandRegistry::runs);
}

// Lists the commands that pass the runs test and match the query, looking in name and description
// alike. The whole query is tried first, and single words only if that finds nothing.
json manifest(const std::string &query, const std::function<bool(std::string_view)> &runs) {
    const std::string q = lower(query);
    const std::vector<std::string> terms = words(q);
    std::vector<const CommandEntry *> running;
    std::vector<std::string> haystacks;
    for (const CommandEntry &entry : CommandManifest::entries()) {
        if (!runs(entry.name))
            continue;
        running.push_back(&entry);
        // Pushed in step with running, since match() uses one index for both lists.
        haystacks.push_back(lower(std::string(entry.name) + " " + std::string(entry.description)));
    }
    const auto match = [&](bool all) {
        std::vector<const CommandEntry *> out;
        for (std::size_t i = 0; i < running.size(); ++i) {
            std::size_t found = 0;
            for (const std::string &w : terms)
                found += haystacks[i].find(w) != std::string::npos;
            // An empty query has no terms, so 0 equals 0 for each command and the full list comes
            // back. The looser test would let none through.
            if (all ? found == terms.size() : found > 0)
                out.push_back(running[i]);
        }
        return out;
    };
    std::string mode = terms.size() > 1 ? "all-words" : "substring";
    auto matched = match(true);
    // With a single word both tests mean the same, so a second pass is worth it only from two
    // words on. "matchMode" tells the caller that the list is the looser one.
    if (matched.empty() && terms.size() >= 2) {
        matched = match(false);
        mode = "any-word (no command matched all words)";
    }
    json commands = json::array();
    for (const CommandEntry *entry : matched) {
        std::string description(entry->description);
        // Added after matching, so words of this sentence do not make a command match.
        if (CommandSets::isSelectionSetter(entry->name))
            description += targetingSentence;
        json item{{"name", entry->name}, {"description", description}};
        if (CommandSets::isAsync(entry->name))
            item["longRunning"] = true;
        commands.push_back(std::move(item));
    }
    // "total" counts the commands that run, not the ones matched, so a caller can tell how much
    // the query left out.
    return {{"ok", true},         {"commands", std::move(commands)},
            {"schemaVersion", 2}, {"total", running.size()},
            {"query", q},         {"matchMode", mode},
            {"tools", tools()},   {"naming", namingText}};
}

void add(CommandBodies &bodies) {
    bodies["ping"] = [](CommandContext &) { return ok(); };
    bodies["logMark"] = [](CommandContext &c) {
        c.log.mark(OptionReaders::string(c.request, "label", ""));
        return ok();
    };
    bodies["sessionLog"] = [](CommandContext &c) { return sessionTimeline(c.log.entries()); };
    bodies["logClear"] = [](CommandContext &c) {
        c.log.clear();
        return ok();
    };
    bodies["manifest"] = [](CommandContext &c) {
        return manifest(OptionReaders::string(c.request, "q", ""));
    };
    bodies["toggleTerminal"] = withEditor([](CommandEditor &e) {
        e.debugToggleTerminal();
        return ok();
    });
    bodies["currentFile"] = [](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        // Having no editor is a valid answer here, so "ok" stays true and "open" tells the state.
        return editor ? editor->debugCurrentFileInfo() : json{{"ok", true}, {"open", false}};
    };
    bodies["editorCount"] = [](CommandContext &c) -> json {
        return {{"ok", true}, {"count", c.host.editorCount()}, {"held", c.host.heldEditorCount()}};
    };
    bodies["termClearActivity"] = [](CommandContext &c) {
        c.dates.clear();
        return ok();
    };
    bodies["terminalInfo"] = withEditor([](CommandEditor &e) { return e.debugTerminalInfo(); });
    // Only posts the change notification; nothing is written to the history here.
    bodies["notifyHistory"] = [](CommandContext &) {
        NotificationCenter::shared().post(HistoryStore::didChange);
        return ok();
    };
    // Succeeds without an editor too, as there is then nothing to finish.
    bodies["done"] = [](CommandContext &c) {
        if (CommandEditor *editor = c.host.debugCurrent())
            editor->debugDone();
        return ok();
    };
    // The playhead samples and the history state of the editor's video mode.
    bodies["headLog"] = withEditor(headLog);
    bodies["historyDebug"] = withEditor([](CommandEditor &e) { return e.debugHistoryState(); });
}

} // namespace pictavo::SessionCommands
