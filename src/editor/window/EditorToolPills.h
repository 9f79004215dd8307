#pragma once

#include "document/Tool.h"

#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace pictavo {

class EditorIconButton;
class HoverPill;

// The header's row of tool pills: 13 tools in families divided by thin separators. The shape
// pill (rect) stands for the current shape, the line pill (arrow) for the current line kind.
class EditorToolPills {
public:
    // One entry of the strip: a tool, or a separator (none).
    static const std::array<std::optional<Tool>, 17> &layout();
    // The tooltip's source text of a pill.
    static QString tooltipSource(Tool tool);

    // Builds the row; a click reports the button's tag (the tool code).
    explicit EditorToolPills(std::function<void(std::int64_t tag)> onClick);

    QWidget *row() const { return row_; }
    const std::map<Tool, EditorIconButton *> &buttons() const { return buttons_; }
    const std::map<Tool, HoverPill *> &pills() const { return pills_; }
    // Lights the pills that stand for `tool` (see ToolSwitching::pillHighlighted) and no other.
    void setActive(Tool tool);

private:
    QWidget *row_;
    std::map<Tool, EditorIconButton *> buttons_;
    std::map<Tool, HoverPill *> pills_;
};

} // namespace pictavo
