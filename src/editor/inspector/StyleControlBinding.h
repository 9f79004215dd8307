#pragma once

#include "canvas/setters/StyleEntries.h"
#include "editor/inspector/StyleActions.h"

#include <functional>
#include <string_view>

class QAbstractButton;
class QMenu;
class QWidget;

namespace pictavo {

class CanvasView;
class IV2Seg;
class LabeledSlider;

// The thin layer between the inspector's controls and the style actions: it reads a control's
// value (a slider's, a switch's state, a segmented control's segment) and hands it on, and it
// shows what an action answers (which rows are hidden or usable).
namespace StyleControlBinding {

struct FollowUps {
    std::function<void()> updateInspectorMode;
    std::function<void()> syncObjectControls;
    std::function<void()> focusCanvas;
};

// Where the canvas's slider rows write.
StyleEntries::Targets targetsFor(CanvasView &canvas);

// A slider of the table: its press records one undo step (with a selection) and holds further
// steps back until its release, so one drag is one step; each value runs the row's setter,
// its follow-up and gives the keyboard back to the canvas.
void bindSlider(LabeledSlider *slider, CanvasView &canvas, std::string_view control,
                FollowUps followUps);
// The same on whatever canvas `canvas` answers at the time (none: the slider does nothing), for
// owners whose canvas is replaced when a document loads.
void bindSlider(LabeledSlider *slider, std::function<CanvasView *()> canvas,
                std::string_view control, FollowUps followUps);

void bindSwitch(QAbstractButton *button, std::function<void(bool)> action);
void bindSegment(IV2Seg *seg, std::function<void(int)> action);

// The line inspector's rows that follow its dash control; any may be null.
struct LineDashWidgets {
    QWidget *capToggle = nullptr;
    QWidget *rowStroke = nullptr;
    LabeledSlider *dashGapLS = nullptr;
    QWidget *rowWidthPair = nullptr;
    QWidget *lineJumpToggle = nullptr;
    LabeledSlider *waveLS = nullptr;
    LabeledSlider *widthStartLS = nullptr;
    LabeledSlider *widthEndLS = nullptr;
};
void showLineDashRows(const LineDashWidgets &w, const StyleActions::LineDashRows &rows);

// The line-end chip's menu: five items in line-end order, tagged as StyleActions::lineEndItems
// says, at least as wide as the chip and opened just below it (not shown when `show` is
// false). A chosen item's tag goes to `picked`. The menu deletes itself once closed.
QMenu *endChipTapped(QWidget *chip, bool endChip, std::function<void(int tag)> picked,
                     bool show = true);

} // namespace StyleControlBinding
} // namespace pictavo
