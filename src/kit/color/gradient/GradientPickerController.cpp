/*
 * Ties the stop bar, position field, delete button and colour picker to the one model held by the
 * bar. Bar edits arrive through its callbacks; the other controls write to the model, repaint the
 * bar themselves and report. syncSelected() copies the selected stop into the controls, and
 * report() hands the owner the whole gradient, not just the changed stop.
 */
#include "kit/color/gradient/GradientPickerController.h"

#include "document/paint/GradientSpecOps.h"
#include "foundation/Localization.h"
#include "kit/color/gradient/GradientBarView.h"
#include "kit/color/picker/ColorPickerView.h"
#include "kit/color/picker/PickerLook.h"
#include "kit/color/stores/ColorText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {
// Being a QPointer, the slot reads as null once the panel is destroyed, even if panelClosing() did
// not run.
QPointer<GradientPickerController> &currentGradientPicker() {
    static QPointer<GradientPickerController> c;
    return c;
}
} // namespace

GradientPickerController *GradientPickerController::current() {
    return currentGradientPicker();
}

// The child widgets are created without a parent; the layout built in setup() hands them to the
// panel, which then owns them. The stops must be in place before syncSelected() reads them.
GradientPickerController::GradientPickerController(const std::vector<GradientStop> &stops)
    : PickerPanel(LE(QStringLiteral("グラデーション"))), bar_(new GradientBarView),
      picker_(new ColorPickerView), posField_(new QLineEdit), deleteBtn_(new QPushButton),
      saveBtn_(new QPushButton) {
    bar_->model().setStops(stops);
    bar_->model().setSelected(0);
    setup();
    syncSelected();
    currentGradientPicker() = this;
}

void GradientPickerController::setup() {
    QPointer<GradientPickerController> self(this);
    // Unlike a connect() with a context object, a std::function is not dropped when the panel
    // dies, so each callback checks the guarded pointer.
    bar_->onChange = [self] {
        if (!self)
            return;
        self->syncSelected();
        self->report();
    };
    bar_->onSelect = [self] {
        if (self)
            self->syncSelected();
    };
    picker_->onChange = [self](const QColor &c) {
        if (!self)
            return;
        const Rgb rgb = RgbOps::of(c);
        // A colour from the picker is stored opaque, whatever alpha the stop had before.
        self->bar_->model().setSelectedColor(Color::rgba(rgb[0], rgb[1], rgb[2], 1));
        self->bar_->update();
        self->report();
    };
    picker_->saveBtn()->hide();

    posField_->setFixedWidth(52);
    posField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(posField_, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the field merely loses focus. A stop at 0.334 shows as
        // 33 %, so committing untouched text could shift it.
        if (posField_->isModified())
            posCommitted();
    });
    deleteBtn_->setText(LE(QStringLiteral("削除")));
    connect(deleteBtn_, &QPushButton::clicked, this, [this] { deleteStop(); });
    saveBtn_->setText(LE(QStringLiteral("プリセットに保存")));
    saveBtn_->setFixedWidth(288);
    connect(saveBtn_, &QPushButton::clicked, this, [this] { savePreset(); });

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(PickerLook::label(LE(QStringLiteral("位置"))));
    row->addWidget(posField_);
    row->addWidget(deleteBtn_);
    row->addStretch(1);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 14, 16, 14);
    stack->setSpacing(12);
    stack->addWidget(bar_);
    stack->addLayout(row);
    stack->addWidget(picker_);
    stack->addSpacing(16 - 12);
    stack->addWidget(saveBtn_);
    // The panel's size follows the layout and cannot be changed by the user.
    stack->setSizeConstraint(QLayout::SetFixedSize);
}

void GradientPickerController::syncSelected() {
    const GradientBarModel &m = bar_->model();
    if (!m.hasSelection())
        return;
    const GradientStop &s = m.stops()[std::size_t(m.selected())];
    // Shown as a whole percent: 0.456 becomes 46 %.
    posField_->setText(QString::number(std::lround(std::clamp(s.loc, 0.0, 1.0) * 100)) +
                       QLatin1Char('%'));
    posField_->setModified(false);
    deleteBtn_->setEnabled(m.stops().size() > 2);
    const Color c = color(s);
    picker_->setRgb({c.red, c.green, c.blue});
}

void GradientPickerController::report() {
    if (onChange)
        onChange(bar_->model().spec());
}

void GradientPickerController::posCommitted() {
    bar_->model().setSelectedLoc(ColorText::positionField(posField_->text()));
    bar_->update();
    report();
    // Replaces the typed text with the position actually stored, after clamping.
    syncSelected();
}

void GradientPickerController::deleteStop() {
    if (!bar_->model().deleteSelected())
        return;
    bar_->update();
    report();
    syncSelected();
}

void GradientPickerController::savePreset() {
    if (onSave)
        onSave(bar_->model().spec());
}

void GradientPickerController::panelClosing() {
    // A newer picker may already have taken the slot, so only this panel's own entry is cleared.
    if (currentGradientPicker() == this)
        currentGradientPicker() = nullptr;
}

} // namespace pictavo
