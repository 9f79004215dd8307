/*
 * Gives the widget line format its data shapes: aggregates with no behaviour beyond equality.
 * Nesting runs one way, from WidgetSession to its WidgetPanes to the WidgetAgentPresentation a
 * pane may hold, and the inner types come first because std::optional needs a complete type. An
 * optional member can say that its key was absent; a plain member cannot, so its empty string or
 * zero is an ordinary value. Positional and designated initializers follow declaration order too,
 * so moving a field can break code that builds these records.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The records carried inside a WidgetMessage, the line format shared by every application that
// talks to the notch host. Plain values: each owns its nested records and lists. Equality
// compares every field in order (absent only equals absent, a NaN never equals itself); the
// records with an `id` are identified by it. This program fills only WidgetAction, WidgetItem
// and WidgetTab; the others are part of the format all the same and are decoded, and refused,
// like the rest. Their coding is WidgetProtocol's.
namespace pictavo {

struct WidgetAction {
    std::string id = {};
    std::string title = {};
    std::optional<std::string> symbol = {};
    // Signed 64 bits wide, so 4294967295 fits without turning negative, as it would in 32 bits.
    std::optional<std::int64_t> tint = {};
    std::optional<std::string> detail = {};
    bool operator==(const WidgetAction &) const = default;
};

// Two items with the same id but another title compare unequal; to find an item again, compare the
// ids rather than the records.
struct WidgetItem {
    std::string id = {};
    std::optional<std::string> title = {};
    std::optional<std::string> path = {};
    std::optional<std::string> meta = {};
    std::optional<std::string> sub = {};
    std::optional<std::int64_t> tint = {};
    bool operator==(const WidgetItem &) const = default;
};

struct WidgetTab {
    std::string title = {};
    std::optional<std::string> symbol = {};
    std::optional<std::string> icon = {}; // base64 PNG
    double width = 0;
    double height = 0;
    bool operator==(const WidgetTab &) const = default;
};

struct WidgetEar {
    std::optional<std::string> symbol = {};
    std::string text = {};
    // Absent and 0.0 are different values here, so test the optional before reading the number.
    std::optional<double> level = {};
    std::optional<std::int64_t> tint = {};
    std::int64_t priority = 0;
    std::optional<std::string> sprite = {};
    std::optional<std::string> meta = {};
    bool operator==(const WidgetEar &) const = default;
};

struct WidgetStatus {
    std::optional<std::string> sprite = {};
    std::optional<std::string> text = {};
    bool operator==(const WidgetStatus &) const = default;
};

struct WidgetDecl {
    std::string id = {};
    std::string kind = {};
    std::string title = {};
    std::optional<std::string> symbol = {};
    // Each of the four limits can be absent by itself; one being set says nothing about the
    // others.
    std::optional<std::int64_t> minW = {};
    std::optional<std::int64_t> minH = {};
    std::optional<std::int64_t> maxW = {};
    std::optional<std::int64_t> maxH = {};
    std::optional<std::string> chart = {};
    bool operator==(const WidgetDecl &) const = default;
};

// With every field optional, a default-built record is valid and equals another one. An absent
// list and an empty list are unequal, so clearing a list is not the same as resetting it.
struct WidgetData {
    std::optional<std::string> value = {};
    std::optional<std::string> unit = {};
    std::optional<std::string> meta = {};
    std::optional<std::vector<double>> series = {};
    std::optional<std::vector<double>> series2 = {};
    std::optional<double> gauge = {};
    // The rows are separate vectors and may differ in length: check each row's size before
    // indexing into it.
    std::optional<std::vector<std::vector<std::string>>> breakdown = {};
    std::optional<std::int64_t> seriesCap = {};
    std::optional<std::vector<double>> values = {};
    std::optional<std::int64_t> valuesSplit = {};
    std::optional<double> pressure = {};
    std::optional<std::vector<double>> pressureSeries = {};
    std::optional<std::vector<double>> seriesLong = {};
    std::optional<std::vector<double>> series2Long = {};
    std::optional<std::vector<double>> loadSeries = {};
    std::optional<std::vector<std::vector<double>>> valuesSeries = {};
    std::optional<std::vector<std::vector<std::string>>> procs = {};
    std::optional<std::int64_t> procsTotal = {};
    std::optional<double> procsSumGB = {};
    std::optional<std::vector<double>> partsGB = {};
    // The map sorts by key, so the order of the pairs in the line is not kept and two records with
    // the same pairs are equal however they arrived.
    std::optional<std::map<std::string, std::string>> facts = {};
    bool operator==(const WidgetData &) const = default;
};

struct WidgetAgentPresentation {
    std::optional<std::string> agent = {};
    std::string activity = {};
    std::optional<std::string> sprite = {};
    std::optional<std::string> reason = {};
    std::int64_t revision = 0;
    std::string sourceEpoch = {};
    double observedAt = 0;
    std::optional<std::int64_t> pid = {};
    bool operator==(const WidgetAgentPresentation &) const = default;
};

struct WidgetPane {
    std::string id = {};
    std::string title = {};
    // The type does not fix the number of elements; check the size before indexing.
    std::optional<std::vector<double>> frame = {};
    std::optional<std::string> tty = {};
    std::optional<WidgetAgentPresentation> agentPresentation = {};
    std::optional<bool> unread = {};
    std::optional<std::string> agentSessionId = {};
    bool operator==(const WidgetPane &) const = default;
};

struct WidgetSession {
    std::string id = {};
    std::string title = {};
    std::optional<std::string> subtitle = {};
    std::optional<std::string> thumb = {};
    std::optional<std::string> state = {};
    // Held by value: copying a session copies every pane with it.
    std::optional<std::vector<WidgetPane>> panes = {};
    std::optional<std::string> windowId = {};
    std::optional<std::int64_t> bg = {};
    bool operator==(const WidgetSession &) const = default;
};

struct WidgetSnapLayout {
    std::string id = {};
    std::string name = {};
    std::int64_t columns = 0;
    std::int64_t rows = 0;
    // Not optional, unlike most lists in these records: no zones is the empty list.
    std::vector<std::vector<std::int64_t>> zones = {};
    bool operator==(const WidgetSnapLayout &) const = default;
};

} // namespace pictavo
