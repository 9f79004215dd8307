#pragma once

#include "document/Annotation.h"
#include "document/Tool.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pictavo {

// Reads a file of annotations a control client wrote (a JSON array of annotation objects, with a
// few conveniences: tool names, x/y/w/h, point objects, colour texts) into annotations, all or
// nothing. Pure: touches no canvas; the editor applies the result as one undo step.
namespace AnnotationImport {

// Tool names and aliases ("oval", "circle", "image", "icon", "number", "arrowLine").
const std::map<std::string, Tool, std::less<>> &toolNames();
// The tools that are editing modes, not annotations (select, crop).
const std::set<Tool> &nonAnnotationTools();
// "1=arrow, 2=line, ... 21=pen": the accepted codes, select and crop left out.
const std::string &toolTable();

// Files above this size are refused before they are read.
inline constexpr std::uintmax_t maxFileBytes = 64ull * 1024 * 1024;

// Deeper nesting is refused as invalid JSON (an annotation nests a handful of levels).
inline constexpr int maxNesting = 512;

// The reply {"ok": false, "error": ...} of the first failing item, or the decoded annotations.
using Outcome = std::variant<std::vector<Annotation>, nlohmann::json>;

// Turns one item (index `index`) into the annotation schema's form in place; the failure reply
// when it cannot be.
std::optional<nlohmann::json> normalizeItem(nlohmann::json &item, std::size_t index);
// Decodes every item of the file's bytes; `path` names the file in the replies.
Outcome decodeText(std::string_view bytes, const std::string &path);
// Reads and decodes the file at `path` (resolved against the working directory, no tilde).
Outcome decodeFile(const std::string &path);

} // namespace AnnotationImport

} // namespace pictavo
