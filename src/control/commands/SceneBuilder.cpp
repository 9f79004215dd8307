#include "control/commands/SceneBuilder.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/BulkConfig.h"
#include "canvas/automation/CreationOps.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/Probes.h"
#include "control/args/ArgTables.h"
#include "control/args/JsonDescribe.h"
#include "control/args/KeyEntry.h"
#include "control/args/MessageError.h"
#include "control/commands/CommandHost.h"
#include "control/commands/CreationCommands.h"

#include <cmath>

namespace pictavo::SceneBuilder {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

std::string itemType(const json &item) {
    return A::string(item, "type", "text");
}

std::string sceneTypeList() {
    std::string out = "text, counter, callout, poly";
    for (const std::string &name : CreationOps::addShapeToolNames())
        out += ", " + name;
    return out;
}

// A callout made directly: the rectangle normalised, a tail of width 26 at (tx, ty).
std::int64_t sceneCallout(CanvasView &view, const json &r) {
    const double x = A::number(r, "x", 0), y = A::number(r, "y", 0);
    const double w = A::number(r, "w", 200), h = A::number(r, "h", 100);
    const QPointF lo(std::min(x, x + w), std::min(y, y + h));
    const QPointF hi(std::max(x, x + w), std::max(y, y + h));
    Annotation a(Tool::callout, lo, hi, A::color(r, "color").value_or(Color::systemRed()));
    const QString text = QString::fromStdString(A::string(r, "text", ""));
    a.text = text.isEmpty() ? QStringLiteral("Aa") : text;
    a.fontSize = A::number(r, "size", 28);
    a.calloutTail = QPointF(A::number(r, "tx", 0), A::number(r, "ty", 0));
    a.calloutTailWidth = 26;
    a.hasTail = true;
    return CreationOps::append(view, std::move(a));
}

} // namespace

std::optional<std::string> validateSceneObjects(const json &objects) {
    const auto &typeSpecs = ArgTables::creationTypeSpecs();
    const auto &shapes = CreationOps::addShapeTools();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json &item = objects[i];
        const std::string at = "objects[" + std::to_string(i) + "]";
        if (const json *type = A::find(item, "type"); type && !type->is_string())
            return at + ".type: expected a string (got " + describe(*type) + ")";
        const std::string type = itemType(item);
        const ArgTables::Spec *spec = nullptr;
        if (const auto it = typeSpecs.find(type); it != typeSpecs.end())
            spec = &it->second;
        else if (shapes.count(type))
            spec = &ArgTables::creationShapeSpec();
        else
            return at + ": unknown type '" + type + "'. Valid: " + sceneTypeList();
        if (auto message = ArgTables::validateCreationTypes(item, *spec, at + "."))
            return message;
        if (const json *keys = A::find(item, "keys")) {
            try {
                parseKeyEntries(keys, at + ".keys");
            } catch (const MessageError &error) {
                return error.message;
            }
        }
    }
    return std::nullopt;
}

std::pair<std::int64_t, json> sceneAddObject(CommandEditor &editor, const json &item) {
    CanvasView &view = editor.canvas();
    const std::string type = itemType(item);
    json extra = json::object();
    std::int64_t index = -1;
    const ArgTables::KeySet *creationKeys = &ArgTables::sceneShapeCreationKeys();
    if (const auto it = ArgTables::sceneCreationKeys().find(type);
        it != ArgTables::sceneCreationKeys().end())
        creationKeys = &it->second;
    if (type == "text") {
        index = CreationOps::debugAddText(
            view, QPointF(A::number(item, "x", 0), A::number(item, "y", 0)),
            QString::fromStdString(A::string(item, "text", "")), A::integer(item, "style", 0),
            A::number(item, "size", 24), A::color(item, "color"));
    } else if (type == "counter") {
        const auto added = CreationOps::debugAddCounter(
            view, QPointF(A::number(item, "x", 40), A::number(item, "y", 40)),
            A::integer(item, "g", 0));
        index = added.idx;
        if (const json config = CreationCommands::counterConfig(item); !config.empty())
            BulkConfig::debugConfigAnnoAudited(view, index, config);
        const auto &list = view.document().annotations();
        extra["number"] = index >= 0 && std::size_t(index) < list.size()
                              ? list[std::size_t(index)].number
                              : added.number;
    } else if (type == "callout") {
        index = sceneCallout(view, item);
    } else if (type == "poly") {
        const json *points = A::find(item, "points");
        index = CreationOps::debugAddPoly(view, points ? *points : json::array(), item);
    } else {
        const QRectF rect(A::number(item, "x", 40), A::number(item, "y", 40),
                          A::number(item, "w", 200), A::number(item, "h", 140));
        index = CreationOps::debugAddShape(view, type, rect, item);
        const auto &tools = CreationOps::addShapeTools();
        const auto tool = tools.find(type);
        const std::string toolName =
            ToolInfo::caseName(tool == tools.end() ? Tool::rect : tool->second);
        if (auto warning = CreationCommands::basePhotoWarning(editor, toolName))
            extra["warnings"] = json::array({*warning});
    }
    if (index < 0)
        return {index, extra};
    const auto audit = BulkConfig::debugConfigAnnoAudited(view, index, item);
    if (!audit)
        return {index, extra};
    json ignored = json::array();
    for (const std::string &key : audit->ignored)
        if (!creationKeys->count(key) && !ArgTables::sceneItemMetaKeys().count(key))
            ignored.push_back(key);
    if (!ignored.empty())
        extra["ignoredKeys"] = std::move(ignored);
    json invalid = json::object();
    for (const auto &[key, reason] : audit->invalid)
        if (!creationKeys->count(key))
            invalid[key] = reason;
    if (!invalid.empty())
        extra["invalidKeys"] = std::move(invalid);
    return {index, extra};
}

std::optional<double> fitFontSize(CommandEditor &editor, std::int64_t index, double size,
                                  double maxW) {
    std::optional<double> fitted;
    for (int pass = 0; pass < 2; ++pass) {
        const json rect = Probes::debugAnnoRect(editor.canvas(), index);
        const json *ink = A::find(rect, "inkW");
        const auto inkW = ink ? A::boundedNumber(*ink) : std::nullopt;
        if (!inkW || !(*inkW > 0 && maxW < *inkW))
            break;
        const double next = std::max(10.0, std::floor(size * maxW / *inkW * 10) / 10);
        if (!(next < size))
            break;
        BulkConfig::debugConfigAnno(editor.canvas(), index, {{"fontSize", next}});
        fitted = size = next;
    }
    return fitted;
}

} // namespace pictavo::SceneBuilder
