#pragma once

#include <string_view>
#include <vector>

namespace pictavo {

// The catalogue of control commands: each name with its English description, in the order in
// which `manifest` lists them. Clients (the MCP bridge) turn each entry into a tool, so a
// description is that tool's documentation: its arguments with defaults and ranges, its reply
// keys and its caveats.
struct CommandEntry {
    std::string_view name;
    std::string_view description;
};

namespace CommandManifest {

const std::vector<CommandEntry> &entries();

// Whether the name is one of the catalogue's names, spelled exactly.
bool contains(std::string_view name);

} // namespace CommandManifest

} // namespace pictavo
