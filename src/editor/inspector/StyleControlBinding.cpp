#include "editor/inspector/StyleControlBinding.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/SelectionStyle.h"
#include "editor/inspector/SliderGesture.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/slider/LabeledSlider.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <string>

namespace pictavo::StyleControlBinding {

StyleEntries::Targets targetsFor(CanvasView &canvas) {
    return {canvas.styles(),
            canvas.textEditor().model(),
            {canvas.pointer().color, canvas.pointer().strokeWidth,
             canvas.textEditor().session().textSize},
            canvas.queries().selectedAnnotation()};
}

void bindSlider(LabeledSlider *slider, CanvasView &canvas, std::string_view control,
                FollowUps followUps) {
    QPointer<CanvasView> view(&canvas);
    bindSlider(
        slider, [view]() -> CanvasView * { return view; }, control, std::move(followUps));
}

void bindSlider(LabeledSlider *slider, std::function<CanvasView *()> canvas,
                std::string_view control, FollowUps followUps) {
    SliderCore &core = slider->core();
    SliderGesture::install(core, canvas, SliderGesture::Step::withSelection);
    core.onChange = [canvas, name = std::string(control), followUps](double v) {
        CanvasView *view = canvas ? canvas() : nullptr;
        if (!view)
            return;
        StyleEntries::Targets targets = targetsFor(*view);
        const auto followUp = StyleEntries::run(targets, name, v);
        if (followUp == StyleEntries::FollowUp::inspector && followUps.updateInspectorMode)
            followUps.updateInspectorMode();
        if (followUp == StyleEntries::FollowUp::objectRows && followUps.syncObjectControls)
            followUps.syncObjectControls();
        if (followUps.focusCanvas)
            followUps.focusCanvas();
    };
}

void bindSwitch(QAbstractButton *button, std::function<void(bool)> action) {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button, action] { action(button->isChecked()); });
}

void bindSegment(IV2Seg *seg, std::function<void(int)> action) {
    seg->onAction = [seg, action] { action(seg->selectedSegment()); };
}

void showLineDashRows(const LineDashWidgets &w, const StyleActions::LineDashRows &rows) {
    if (w.capToggle)
        w.capToggle->setEnabled(rows.capEnabled);
    if (w.rowStroke)
        w.rowStroke->setHidden(rows.strokeRowHidden);
    if (w.dashGapLS) {
        w.dashGapLS->setHidden(rows.gapHidden);
        w.dashGapLS->setRowEnabled(rows.gapEnabled);
    }
    if (w.rowWidthPair)
        w.rowWidthPair->setVisible(rows.widthPairShown);
    if (w.lineJumpToggle)
        w.lineJumpToggle->setEnabled(rows.jumpAndWaveEnabled);
    if (w.waveLS)
        w.waveLS->setRowEnabled(rows.jumpAndWaveEnabled);
    if (rows.widthPairShown) {
        if (w.widthStartLS)
            w.widthStartLS->setValue(rows.widthStart);
        if (w.widthEndLS)
            w.widthEndLS->setValue(rows.widthEnd);
    }
}

QMenu *endChipTapped(QWidget *chip, bool endChip, std::function<void(int tag)> picked, bool show) {
    auto *menu = new QMenu(chip);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto &item : StyleActions::lineEndItems(endChip)) {
        QAction *action = menu->addAction(item.title);
        action->setData(item.tag);
        QObject::connect(action, &QAction::triggered, menu,
                         [tag = item.tag, picked] { picked(tag); });
    }
    menu->setMinimumWidth(chip->width());
    if (show)
        menu->popup(chip->mapToGlobal(QPoint(0, chip->height() + 2)));
    return menu;
}

} // namespace pictavo::StyleControlBinding
