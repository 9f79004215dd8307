/*
 * Implements tool selection behind the pills and the starting state of an editor, where the video
 * group is filled from stored preferences.
 */
#include "editor/state/EditorState.h"

#include "editor/state/EditorToolTables.h"
#include "platform/Defaults.h"

namespace pictavo {

const QString EditorInspectorState::accordionNoneKey = QStringLiteral("\u0001__none__");

std::optional<Tool> EditorToolState::toolForPill(std::int64_t tag) const {
    const auto tool = ToolInfo::fromRaw(tag);
    if (!tool)
        return std::nullopt;
    // The rect and arrow codes stand for whole groups: with star as the remembered shape, the rect
    // code yields star.
    if (*tool == Tool::rect)
        return shapeKind;
    if (*tool == Tool::arrow)
        return lineKind;
    return tool;
}

// A tool outside both groups leaves the remembered shape and line kind untouched.
void EditorToolState::makeCurrent(Tool t) {
    currentTool = t;
    if (ToolInfo::isShape(t))
        shapeKind = t;
    else if (EditorToolTables::isRememberedLineKind(t))
        lineKind = t;
}

EditorVideoState EditorVideoState::fromDefaults(const Defaults &defaults) {
    EditorVideoState v;
    v.videoSnapEnabled = defaults.boolValue("video.snapEnabled").value_or(true);
    v.videoMixerVisible = defaults.boolReading("video.mixerVisible");
    return v;
}

EditorState EditorState::initial(const Defaults &defaults) {
    EditorState s;
    s.video = EditorVideoState::fromDefaults(defaults);
    return s;
}

} // namespace pictavo
