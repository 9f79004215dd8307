#pragma once

#include "document/Tool.h"
#include "kit/shell/EditorPanel.h"

#include <QString>
#include <QUuid>
#include <array>
#include <cstdint>
#include <optional>

namespace pictavo {

class Defaults;

// The state every editor carries apart from its widgets, in groups. Each group starts with the
// values a new editor opens with; widgets live with the code that builds them.

// Layout measures of the inspector and sidebar, in points.
struct EditorMeasures {
    static constexpr double inspectorPanelWidth = 296;
    static constexpr double inspectorEdgeInset = 14;
    static constexpr double cardPadding = 12;
    static constexpr double cardCornerRadius = 10;
    static constexpr double cardBottomInset = 12;
    static constexpr double sidebarContentWidth = inspectorPanelWidth - 2 * inspectorEdgeInset;
    static constexpr double objectGridRowH = 44;
    static constexpr double objectGridRowGap = 6;
    static constexpr double objectGridViewportH = 320;
    static constexpr int shapePresetPerRow = 5;
    static constexpr double shapePresetGap = 6;
    static constexpr int gradientCollapsedRows = 2;
    static constexpr std::array<double, 6> ratioValues{0, 1, 4.0 / 3, 16.0 / 9, 3.0 / 2, 9.0 / 16};
};

// Which tool is active and what the shape and line pills stand for.
struct EditorToolState {
    Tool currentTool = Tool::select;
    Tool shapeKind = Tool::rect;
    Tool lineKind = Tool::line;
    Tool annoPresetTool = Tool::text;
    // The style family of the last drawing tool chosen on the current canvas; none on a new
    // canvas until the first choice (see ToolSwitching::enterTool).
    std::optional<QString> lastStyleFamily;
    // The tool a pill click selects: the shape pill gives the current shape, the line pill the
    // current line kind. None for a code that is no tool.
    std::optional<Tool> toolForPill(std::int64_t tag) const;
    // Makes `t` the current tool, remembering it as the shape or line kind when it is a drawn
    // shape or one of line, leader and curve (arrow itself is never remembered).
    void makeCurrent(Tool t);
};

// Window-level state: zoom mode, side panels, background states.
struct EditorWindowState {
    bool isFitMode = true;
    EditorPanelState panelState{EditorPanel::canvas, EditorPanel::canvas, true};
    bool isHeldInBackground = false;
    bool hideAfterFullScreenExit = false;
    bool terminalOpen = false;
};

enum class InspectorTab { basic, color, detail };
enum class SidebarMode { history, cloud, team };

struct EditorInspectorState {
    InspectorTab currentInspectorTab = InspectorTab::basic;
    std::int64_t objOutlineTarget = 1;
    std::int64_t outlineEditTarget = 1;
    std::optional<QString> objectArmedKey = QStringLiteral("cursor:0");
    std::int64_t objectCategory = 0;
    // The value an accordion context holds once the user closed its open section.
    static const QString accordionNoneKey;
};

struct EditorHistoryState {
    int historyDisplayLimit = 50;
    SidebarMode sidebarMode = SidebarMode::history;
    QString historyQuery;
    // Each editor's history loads are told apart from every other's.
    QUuid historyLoadID = QUuid::createUuid();
};

// Video preferences read when the editor is made.
struct EditorVideoState {
    bool videoSnapEnabled = true;
    bool videoMixerVisible = false;
    double lastLinkTimecodeT = -1.0;
    double preferredVideoBarHeight = 300;
    // "video.snapEnabled" when it holds a Boolean (absent or anything else: on);
    // "video.mixerVisible" read as a Boolean (absent: off).
    static EditorVideoState fromDefaults(const Defaults &defaults);
};

struct EditorState {
    EditorToolState tools;
    EditorWindowState window;
    EditorInspectorState inspector;
    EditorHistoryState history;
    EditorVideoState video;
    std::optional<QString> currentPresetName;
    bool presetModified = false;

    static EditorState initial(const Defaults &defaults);
};

} // namespace pictavo
