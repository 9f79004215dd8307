#pragma once

#include "panels/island/WidgetRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// One line exchanged with the notch host: the envelope (`v`, `type`, `app`, always present) and
// the optional payload fields of every message type, in the order they are written. An absent
// field is left out of the line. The message has no equality of its own; its coding is
// WidgetProtocol's.
struct WidgetMessage {
    std::int64_t v = 1;
    std::string type;
    std::string app;
    std::optional<std::string> name;
    std::optional<WidgetEar> ear;
    std::optional<std::vector<WidgetAction>> actions;
    std::optional<std::vector<WidgetItem>> items;
    std::optional<std::string> itemsTitle;
    std::optional<WidgetTab> tab;
    std::optional<std::vector<WidgetSession>> sessions;
    std::optional<std::string> actionId;
    std::optional<std::string> itemId;
    std::optional<std::vector<double>> rect;
    std::optional<std::vector<WidgetDecl>> widgets;
    std::optional<std::string> widgetId;
    std::optional<WidgetData> data;
    std::optional<std::vector<std::string>> placedIds;
    std::optional<std::string> text;
    std::optional<std::string> lang;
    std::optional<WidgetStatus> status;
    std::optional<bool> locked;
    std::optional<std::string> phase;
    std::optional<std::string> dragApp;
    std::optional<std::string> dragTitle;
    std::optional<std::string> zone;
    std::optional<std::vector<WidgetSnapLayout>> snapLayouts;
};

} // namespace pictavo
