/*
 * Wraps a colour picker view in a shared panel that is built on first use and reused afterwards.
 * The view's callback is wired once and forwards to the handler stored by the latest `present`, so
 * opening the panel for a new caller cuts off the previous one.
 */
#include "kit/color/picker/ColorPickerController.h"

#include "foundation/Localization.h"
#include "kit/color/picker/ColorPickerView.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace pictavo {

namespace {
ColorPickerController *&instance() {
    static ColorPickerController *c = nullptr;
    return c;
}
} // namespace

ColorPickerController &ColorPickerController::shared() {
    if (!instance())
        instance() = new ColorPickerController();
    return *instance();
}

// Answers without building the panel, which `shared` would do.
bool ColorPickerController::exists() {
    return instance() != nullptr;
}

ColorPickerController::ColorPickerController()
    : PickerPanel(LE(QStringLiteral("カラー"))), picker_(new ColorPickerView) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(picker_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    picker_->onChange = [this](const QColor &c) {
        if (onChange_)
            onChange_(c);
    };
}

void ColorPickerController::present(const QColor &color, bool showSave,
                                    std::optional<long long> editingIndex,
                                    std::function<void(const QColor &)> onChange) {
    closeOtherPickers(this);
    // Replaced before the new colour is set, so that nothing the view reports from then on can
    // reach the previous caller.
    onChange_ = std::move(onChange);
    picker_->saveBtn()->setVisible(showSave);
    picker_->editingIndex = editingIndex;
    picker_->saveBtn()->setText(editingIndex ? LE(QStringLiteral("上書き保存"))
                                             : LE(QStringLiteral("プリセットに保存")));
    picker_->setColor(color);
    picker_->refreshWells();
    presentAttached();
}

} // namespace pictavo
