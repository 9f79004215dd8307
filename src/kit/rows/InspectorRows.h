#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QMenu;
class QWidget;

namespace pictavo {

class BubbleTabPanel;
class IV2Seg;

// The inspector column's row shapes. Every caption and tooltip is a source text that goes through
// LE here, so callers pass the untranslated text. Rows are 244 points wide; a tab panel row lets
// its 268-point panel overhang the rows by 12 points on each side. The builders keep no state.
namespace InspectorRows {

constexpr int rowWidth = 244;
constexpr int panelWidth = 268;
constexpr int panelInset = 12;

// Tooltips of the first segments, one per text; texts beyond the segment count are ignored.
void setSegmentTooltips(IV2Seg *seg, const QStringList &texts);
// Caption (bold 10.5, dim) over the control; the control becomes 244 × 26 with equal segments.
QWidget *labeledSegmentRow(const QString &caption, IV2Seg *seg);
// Caption over any control, which becomes 244 wide.
QWidget *labeledControlRow(const QString &caption, QWidget *control);
// Caption (row font, secondary colour), spacer, switch; the tooltip on both label and switch.
QWidget *smallToggleRow(const QString &caption, QAbstractButton *toggle,
                        const std::optional<QString> &tooltip = std::nullopt);
// Caption (bold 10.5, dim), spacer, trailing view.
QWidget *sectionHeaderRow(const QString &caption, QWidget *trailing);
// A line, the caption (bold 10.5, faint), a line of the same width.
QWidget *labeledDivider(const QString &caption);
// The 1-point hairline of a divider; it stretches horizontally.
QWidget *dividerLine();
// A 48-point row holding the panel across the column's full 268 points (it overhangs the
// 244-point rows by 12 on each side).
QWidget *bubbleTabRow(BubbleTabPanel *panel);
// The views in rows of `perRow` (spacing 6) in a leading column (spacing 6); perRow < 1 acts as 1.
QWidget *grid(const std::vector<QWidget *> &views, int perRow);
// The small gold badge ("既定").
QWidget *goldChip(const QString &text);
// Label (row font, secondary colour, optional tooltip), spacer, control; 244 wide.
QWidget *labelRow(const QString &caption, QWidget *control,
                  const std::optional<QString> &labelTooltip = std::nullopt);
// The bold 10.5-point dim caption alone.
QLabel *sectionHeader(const QString &caption);
// A leading column of the views, spacing 12.
QWidget *fullColumn(const std::vector<QWidget *> &views, int spacing = 12);

// A pill's menu: the items (localised here when asked) tagged 0, 1, 2 …; a choice calls `picked`
// with its tag.
QMenu *pillMenu(QWidget *parent, const QStringList &items, std::function<void(int)> picked,
                bool localise = true);

// Adds the views to `stack` in rows of five (spacing 6, centred vertically).
void appendPresetRows(const std::vector<QWidget *> &views, QBoxLayout *stack);
// Retitles an accordion header or a divider row (its first label); anything else is left alone.
void relabelDivider(QWidget *divider, const QString &title);
// Alpha 1 or 0.4 on the view, and the enabled state on it and every widget inside it.
void setSectionEnabled(QWidget *view, bool enabled);
// The symbol at 13 points as a template (white) image; the question mark when the name is
// unknown, an empty image when that fails too.
QPixmap bubbleTabIcon(const QString &symbol);

// The rows a grid or preset row holds, row by row (for checks).
std::vector<int> rowSizes(const QWidget *gridOrStack);

} // namespace InspectorRows
} // namespace pictavo
