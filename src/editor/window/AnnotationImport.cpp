#include "editor/window/AnnotationImport.h"

#include "core/PVColor.h"
#include "foundation/DecodeError.h"
#include "platform/AtomicFile.h"

#include <cmath>
#include <system_error>

namespace pictavo::AnnotationImport {

namespace {

using nlohmann::json;

json importFailure(std::string error) {
    return json{{"ok", false}, {"error", std::move(error)}};
}

json importFailureWithTools(std::string error) {
    json reply = importFailure(std::move(error));
    reply["tools"] = toolTable();
    return reply;
}

std::string importLabel(std::size_t index) {
    return "annotations[" + std::to_string(index) + "]";
}

// A value as a client reads it back in a message: texts bare, everything else as JSON.
std::string importPrinted(const json &value) {
    if (value.is_string())
        return value.get_ref<const std::string &>();
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool importIsNumber(const json &value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

// A point given as [x, y, ...] or {"x": x, "y": y}; none for anything else.
std::optional<std::pair<double, double>> importPoint(const json &value) {
    if (value.is_array() && value.size() >= 2 && importIsNumber(value[0]) &&
        importIsNumber(value[1]))
        return std::pair{value[0].get<double>(), value[1].get<double>()};
    if (value.is_object()) {
        const auto x = value.find("x");
        const auto y = value.find("y");
        if (x != value.end() && y != value.end() && importIsNumber(*x) && importIsNumber(*y))
            return std::pair{x->get<double>(), y->get<double>()};
    }
    return std::nullopt;
}

std::optional<double> importNumberAt(const json &item, const char *key) {
    const auto it = item.find(key);
    if (it == item.end() || !importIsNumber(*it))
        return std::nullopt;
    return it->get<double>();
}

std::string importAsciiLower(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The tool of a numeric "tool": only values inside the code range are converted, so a huge or
// negative number never reaches an integer conversion.
std::optional<Tool> importToolFromNumber(const json &value) {
    if (value.is_number_unsigned()) {
        const auto code = value.get<std::uint64_t>();
        return code < static_cast<std::uint64_t>(ToolInfo::count)
                   ? ToolInfo::fromRaw(static_cast<std::int64_t>(code))
                   : std::nullopt;
    }
    if (value.is_number_integer())
        return ToolInfo::fromRaw(value.get<std::int64_t>());
    const double number = value.get<double>();
    if (!std::isfinite(number) || number < 0 || number >= static_cast<double>(ToolInfo::count))
        return std::nullopt;
    return ToolInfo::fromRaw(static_cast<std::int64_t>(std::trunc(number)));
}

std::string validToolNames() {
    std::string names;
    for (Tool tool : ToolInfo::allCases()) {
        if (nonAnnotationTools().contains(tool))
            continue;
        if (!names.empty())
            names += ", ";
        names += ToolInfo::caseName(tool);
    }
    return names;
}

// Resolves a decoder key path ("shadows[0].x") inside `item`; none when a step is missing.
const json *importValueAtPath(const json &item, const std::string &path) {
    const json *node = &item;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
            continue;
        }
        if (path[i] == '[') {
            const std::size_t close = path.find(']', i);
            if (close == std::string::npos || !node->is_array())
                return nullptr;
            std::size_t index = 0;
            for (std::size_t k = i + 1; k < close; ++k) {
                if (path[k] < '0' || path[k] > '9' || index > node->size())
                    return nullptr;
                index = index * 10 + static_cast<std::size_t>(path[k] - '0');
            }
            if (index >= node->size())
                return nullptr;
            node = &(*node)[index];
            i = close + 1;
            continue;
        }
        const std::size_t end = path.find_first_of(".[", i);
        const std::string key = path.substr(i, end == std::string::npos ? end : end - i);
        if (!node->is_object())
            return nullptr;
        const auto it = node->find(key);
        if (it == node->end())
            return nullptr;
        node = &*it;
        i = end == std::string::npos ? path.size() : end;
    }
    return node;
}

std::string importLastKey(const std::string &path) {
    const std::size_t dot = path.find_last_of('.');
    std::string last = dot == std::string::npos ? path : path.substr(dot + 1);
    if (const std::size_t bracket = last.find('['); bracket != std::string::npos && bracket > 0)
        last.resize(bracket);
    return last;
}

json decodeFailureReply(const DecodeError &e, const json &item, const std::string &label) {
    const std::string &path = e.key();
    switch (e.reason()) {
    case DecodeError::Reason::wrongType:
        return importFailure(label + "." + path + ": expected " + e.expected() + " (" + e.what() +
                             ")");
    case DecodeError::Reason::missingKey: {
        const json *value = importValueAtPath(item, path);
        if (value && value->is_null())
            return importFailure(label + "." + path + ": null is not allowed (expected " +
                                 e.expected() + ")");
        return importFailure(label + ": missing key '" + importLastKey(path) + "'");
    }
    case DecodeError::Reason::invalidValue:
        break;
    }
    return importFailure(label + (path.empty() ? "" : "." + path) + ": " + e.what());
}

// Whether brackets outside strings nest deeper than `limit` anywhere in the text.
bool importNestingExceeds(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

constexpr const char *importColorKeys[] = {"color", "fillColor", "outlineColor", "outline2Color",
                                           "textUnderlineColor"};

} // namespace

const std::map<std::string, Tool, std::less<>> &toolNames() {
    static const std::map<std::string, Tool, std::less<>> names = [] {
        std::map<std::string, Tool, std::less<>> m;
        for (Tool tool : ToolInfo::allCases())
            m.emplace(ToolInfo::caseName(tool), tool);
        m.emplace("oval", Tool::ellipse);
        m.emplace("circle", Tool::ellipse);
        m.emplace("image", Tool::object);
        m.emplace("icon", Tool::object);
        m.emplace("number", Tool::counter);
        m.emplace("arrowLine", Tool::arrow);
        return m;
    }();
    return names;
}

const std::set<Tool> &nonAnnotationTools() {
    static const std::set<Tool> tools{Tool::select, Tool::crop};
    return tools;
}

const std::string &toolTable() {
    static const std::string table = [] {
        std::string text;
        for (Tool tool : ToolInfo::allCases()) {
            if (nonAnnotationTools().contains(tool))
                continue;
            if (!text.empty())
                text += ", ";
            text += std::to_string(ToolInfo::rawValue(tool)) + "=" + ToolInfo::caseName(tool);
        }
        return text;
    }();
    return table;
}

std::optional<json> normalizeItem(json &item, std::size_t index) {
    const std::string label = importLabel(index);

    // Tool.
    std::optional<Tool> tool;
    const auto toolIt = item.find("tool");
    if (toolIt != item.end() && toolIt->is_string()) {
        const std::string &name = toolIt->get_ref<const std::string &>();
        auto found = toolNames().find(name);
        if (found == toolNames().end())
            found = toolNames().find(importAsciiLower(name));
        if (found == toolNames().end())
            return importFailureWithTools(label + ".tool: unknown tool name '" + name +
                                          "'. Valid names: " + validToolNames());
        tool = found->second;
    } else if (toolIt != item.end() && toolIt->is_number()) {
        tool = importToolFromNumber(*toolIt);
    }
    if (!tool) {
        const std::string got = toolIt == item.end() ? "nil" : importPrinted(*toolIt);
        return importFailureWithTools(label + ": missing or unknown tool (got " + got +
                                      "). Pass a name (\"text\") or a number: " + toolTable());
    }
    if (nonAnnotationTools().contains(*tool))
        return importFailure(label + ".tool: '" + ToolInfo::caseName(*tool) +
                             "' is an editing mode, not an annotation. Valid: " + toolTable());
    item["tool"] = ToolInfo::rawValue(*tool);

    // Start and end points.
    const auto x = importNumberAt(item, "x");
    const auto y = importNumberAt(item, "y");
    std::pair<double, double> start{0, 0};
    const auto startIt = item.find("start");
    if (const auto given = startIt != item.end() ? importPoint(*startIt) : std::nullopt)
        start = *given;
    else if (x && y)
        start = {*x, *y};
    else if (startIt != item.end())
        return importFailure(label + ".start: expected [x, y]");
    item["start"] = json::array({start.first, start.second});

    std::pair<double, double> end = start;
    const auto endIt = item.find("end");
    const auto w = importNumberAt(item, "w");
    const auto h = importNumberAt(item, "h");
    if (const auto given = endIt != item.end() ? importPoint(*endIt) : std::nullopt)
        end = *given;
    else if (endIt != item.end())
        return importFailure(label + ".end: expected [x, y]");
    else if (w && h)
        end = {start.first + *w, start.second + *h};
    // A sum beyond double's range is no coordinate: it reaches the decoder as null, as it would
    // written out as JSON.
    const auto coordinate = [](double v) { return std::isfinite(v) ? json(v) : json(nullptr); };
    item["end"] = json::array({coordinate(end.first), coordinate(end.second)});

    // Colours.
    for (const char *key : importColorKeys) {
        const auto it = item.find(key);
        if (it == item.end() || it->is_array() || it->is_null())
            continue;
        const std::optional<PVColor::RGBA> color =
            it->is_string() ? PVColor::parse(std::string_view(it->get_ref<const std::string &>()))
                            : std::nullopt;
        if (!color)
            return importFailure(label + "." + key + ": unparseable color " + importPrinted(*it) +
                                 " (use [r,g,b(,a)] 0..1, \"#rrggbb\" or a CSS name)");
        *it = json::array({color->red, color->green, color->blue, color->alpha});
    }
    if (!item.contains("color"))
        item["color"] = json::array({1.0, 0.27, 0.27, 1.0});

    for (const char *key : {"x", "y", "w", "h"})
        item.erase(key);
    return std::nullopt;
}

Outcome decodeText(std::string_view bytes, const std::string &path) {
    // The decoder and the error path recurse once per level: nesting far beyond any
    // annotation's is refused as no usable JSON rather than run the stack out. Checked on the
    // bytes first (the parser's own callback costs quadratic time on long arrays).
    if (importNestingExceeds(bytes, maxNesting))
        return importFailure("invalid JSON: " + path);
    json parsed = json::parse(bytes, nullptr, false);
    if (parsed.is_discarded() || !(parsed.is_array() || parsed.is_object()))
        return importFailure("invalid JSON: " + path);
    const auto notAList = [&] {
        return importFailure("expected a JSON array of annotation objects (got " +
                             std::string(parsed.type_name()) + ")");
    };
    if (!parsed.is_array())
        return notAList();
    for (const json &item : parsed)
        if (!item.is_object())
            return notAList();

    std::vector<Annotation> annotations;
    annotations.reserve(parsed.size());
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        json &item = parsed[i];
        if (auto failure = normalizeItem(item, i))
            return std::move(*failure);
        const std::string label = importLabel(i);
        try {
            annotations.push_back(Annotation::fromJson(item));
        } catch (const DecodeError &e) {
            return decodeFailureReply(e, item, label);
        } catch (const std::exception &e) {
            return importFailure(label + ": decode failed: " + e.what());
        }
    }
    return annotations;
}

Outcome decodeFile(const std::string &path) {
    std::error_code ec;
    const std::filesystem::path file(path);
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > maxFileBytes)
        return importFailure("file too large: " + path);
    std::string bytes;
    // A folder opens as a stream too and reads as nothing; only a regular file is a file here.
    if (path.empty() || !std::filesystem::is_regular_file(file, ec) || !readFile(file, bytes))
        return importFailure("cannot read file: " + path);
    if (bytes.size() > maxFileBytes) // grew while it was read
        return importFailure("file too large: " + path);
    return decodeText(bytes, path);
}

} // namespace pictavo::AnnotationImport
