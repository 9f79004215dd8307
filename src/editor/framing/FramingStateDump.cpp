// The framing inspector's report for the control server: the framing beside what the section
// shows of it.
#include "editor/framing/FramingInspector.h"

#include "editor/inspector/decision/BackgroundSync.h"
#include "editor/state/EditorState.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/inspector/IV2StackLayout.h"
#include "kit/slider/LabeledSlider.h"

namespace pictavo {

nlohmann::json FramingInspector::debugFramingState() const {
    CanvasView *c = canvas();
    if (!c)
        return nlohmann::json::object();
    BackgroundSync::DumpView view;
    view.tab = static_cast<int>(state_.inspector.currentInspectorTab);
    view.blank = c->document().image().isBlankCanvas;
    view.globalHidden = !section_ || section_->isHidden();
    if (section_ && panel_ && panel_->stack()) {
        const QList<QWidget *> arranged = panel_->stack()->arrangedWidgets();
        view.totalRows = static_cast<int>(arranged.size());
        for (const QWidget *row : arranged)
            view.visibleRows += row->isHidden() ? 0 : 1;
    }
    // The detail tab keeps no framing rows of its own in this build.
    view.detailRows = 0;
    if (const LabeledSlider *corner = rows_.slider("cornerLS"))
        view.cornerSliderValue = corner->value();
    view.selectedCardCorners = c->document().selectedCardCorners;
    const QWidget *frameColorRow = rows_.get("frameColorRow");
    view.frameColorRowHidden = !frameColorRow || frameColorRow->isHidden();
    return BackgroundSync::framingDump(c->document().framing, view);
}

} // namespace pictavo
