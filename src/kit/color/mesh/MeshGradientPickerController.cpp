/*
 * Builds the mesh picker panel and keeps its preview, sliders, colour picker and undo history in
 * step. The model inside the preview widget holds the one live mesh; an edit first records that
 * state in the history, then changes the model, repaints and reports the mesh. Undo and redo go
 * the other way, from a stored state back into the model and the controls. An application-wide
 * event filter catches the undo keys for this window and is removed when the panel closes or is
 * destroyed.
 */
#include "kit/color/mesh/MeshGradientPickerController.h"

#include "document/paint/MeshGradients.h"
#include "foundation/Localization.h"
#include "kit/color/mesh/MeshEditorView.h"
#include "kit/color/picker/ColorPickerView.h"
#include "kit/color/picker/PickerLook.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"

#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

namespace {

// The QPointer becomes null by itself when the picker is destroyed, so `current` can't return a
// dangling pointer. A newer picker simply takes over the slot.
QPointer<MeshGradientPickerController> &currentMeshPicker() {
    static QPointer<MeshGradientPickerController> c;
    return c;
}

// Seconds since the first call, from a timer meant for intervals. Only differences between two
// calls carry meaning, which is what the history's coalescing uses.
double steadySeconds() {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The sharpness slider works in hundredths.
constexpr double kSharpScale = 100;

// The X11 Lock (Caps Lock) bit of a key event's native modifier state.
constexpr quint32 kX11LockMask = 0x2;

// Exactly Ctrl (Shift aside) with Z, Caps Lock off.
bool isUndoKey(const QKeyEvent *k) {
    // Shift is masked out so that redo matches too; the caller tells the two apart. Ctrl+Alt+Z
    // still has Alt left after the mask and is refused.
    const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return k->key() == Qt::Key_Z && mods == Qt::ControlModifier &&
           !(k->nativeModifiers() & kX11LockMask);
}

QString wholeWith(double v, const QString &suffix) {
    // Cuts toward zero rather than rounding: 99.9 shows as 99 and -0.5 as 0. The clamp keeps the
    // cast within the range of long long, and NaN or infinity shows as 0.
    const double t = std::isfinite(v) ? std::trunc(std::clamp(v, -1e15, 1e15)) : 0;
    return QString::number(static_cast<long long>(t)) + suffix;
}

} // namespace

MeshGradientPickerController *MeshGradientPickerController::current() {
    return currentMeshPicker();
}

MeshGradientPickerController::MeshGradientPickerController(const MeshSpec &spec,
                                                           std::function<double()> clock)
    : PickerPanel(LE(QStringLiteral("メッシュグラデーション"))), editor_(new MeshEditorView),
      picker_(new ColorPickerView), sharpSlider_(new QSlider(Qt::Horizontal)),
      deleteBtn_(new QPushButton), history_(clock ? std::move(clock) : steadySeconds) {
    // The mesh must be in the model before `setup`, which reads the sliders' starting values from
    // it.
    MeshEditorModel &m = editor_->model();
    if (spec.points.size() < 2) {
        m.spec = MeshSpec{};
        const auto builtins = MeshGradients::builtins();
        if (!builtins.empty())
            m.spec.points = builtins.front().points;
    } else {
        m.spec = spec;
    }
    m.selected = 0;
    beep = [] { QApplication::beep(); };
    setup();
    updateDelete();
    syncPickerToSelection();
    QPointer<MeshGradientPickerController> self(this);
    editor_->onWillChange = [self] {
        if (self)
            self->pushUndo(false);
    };
    installKeyFilter();
    currentMeshPicker() = this;
}

MeshGradientPickerController::~MeshGradientPickerController() {
    removeKeyFilter();
}

MeshSpec MeshGradientPickerController::spec() const {
    return editor_->model().spec;
}

// Makes one effect slider working in displayed units; `store` converts to the mesh's own, so 25 %
// grain is stored as 0.25. The undo entry is taken once in `onBegin`, not at each value, so that a
// whole slide is undone in one step. The start value is set before the callbacks exist and so
// isn't reported as an edit.
LabeledSlider *
MeshGradientPickerController::effectSlider(const QString &title, double lower, double upper,
                                           const QString &suffix, double shown,
                                           std::function<void(MeshSpec &, double)> store) {
    auto *s = new LabeledSlider(title, lower, upper, 288);
    s->setFormat([suffix](double v) { return wholeWith(v, suffix); });
    s->setValue(shown);
    // The callbacks hold a QPointer and do nothing if they run after the panel is gone.
    QPointer<MeshGradientPickerController> self(this);
    s->core().onBegin = [self] {
        if (self)
            self->pushUndo(false);
    };
    s->core().onChange = [self, store](double v) {
        if (!self)
            return;
        store(self->editor_->model().spec, v);
        self->editor_->update();
        self->report();
    };
    return s;
}

void MeshGradientPickerController::setup() {
    QPointer<MeshGradientPickerController> self(this);
    const MeshSpec &s = editor_->model().spec;

    auto *modeRow = new QHBoxLayout;
    modeRow->setSpacing(2);
    modeGroup_ = new QButtonGroup(this);
    modeGroup_->setExclusive(true);
    const QString modeTitles[] = {LE(QStringLiteral("色")), LE(QStringLiteral("ねじれ中心"))};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(modeTitles[i]);
        b->setCheckable(true);
        b->setChecked(i == 0);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(EditorTheme::font(11));
        b->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: %1; color: %2; border: none; padding: 3px 10px; "
                "border-radius: 5px; } QPushButton:checked { background: %3; color: %4; }")
                .arg(EditorTheme::segmentedBg().name(QColor::HexArgb),
                     EditorTheme::textDim().name(QColor::HexArgb),
                     EditorTheme::segSelected().name(QColor::HexArgb),
                     EditorTheme::text().name(QColor::HexArgb)));
        modeGroup_->addButton(b, i);
        modeRow->addWidget(b);
    }
    modeRow->addStretch(1);
    connect(modeGroup_, &QButtonGroup::idClicked, this, [this](int id) { editModeChanged(id); });

    // In hundredths the range is 150 to 1400, for a sharpness of 1.5 to 14.
    sharpSlider_->setRange(int(1.5 * kSharpScale), int(14 * kSharpScale));
    setSharpSliderValue(s.sharpness);
    connect(sharpSlider_, &QSlider::valueChanged, this, [this] {
        if (!settingSharpness_)
            sharpChanged();
    });
    deleteBtn_->setText(LE(QStringLiteral("点を削除")));
    connect(deleteBtn_, &QPushButton::clicked, this, [this] { deletePoint(); });
    auto *sharpRow = new QHBoxLayout;
    sharpRow->setSpacing(8);
    sharpRow->addWidget(PickerLook::label(LE(QStringLiteral("ぼかし"))));
    sharpRow->addWidget(sharpSlider_, 1);
    sharpRow->addWidget(deleteBtn_);

    fxGrain_ = effectSlider(QStringLiteral("粒状感"), 0, 100, QStringLiteral("%"), s.grain * 100,
                            [](MeshSpec &m, double v) { m.grain = v / 100; });
    fxAngle_ = effectSlider(QStringLiteral("角度"), 0, 360, QStringLiteral("°"), s.angle,
                            [](MeshSpec &m, double v) { m.angle = v; });
    fxScale_ = effectSlider(QStringLiteral("スケール"), 50, 200, QStringLiteral("%"), s.scale * 100,
                            [](MeshSpec &m, double v) { m.scale = v / 100; });
    fxSwirl_ = effectSlider(QStringLiteral("ねじれ"), -100, 100, QStringLiteral("%"), s.swirl * 100,
                            [](MeshSpec &m, double v) { m.swirl = v / 100; });
    fxSwirl_->core().detents = {0};
    fxSwirl_->core().detentRadius = 4;

    auto *left = new QVBoxLayout;
    left->setSpacing(10);
    left->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    left->addWidget(editor_);
    left->addSpacing(6 - 10);
    const auto fixed = [](QLayout *l) {
        auto *w = new QWidget;
        w->setLayout(l);
        l->setContentsMargins(0, 0, 0, 0);
        w->setFixedWidth(288);
        return w;
    };
    left->addWidget(fixed(modeRow));
    left->addWidget(fixed(sharpRow));
    QWidget *hr = PickerLook::divider(false);
    hr->setFixedWidth(288);
    left->addWidget(hr);
    left->addWidget(PickerLook::label(LE(QStringLiteral("エフェクト")), 10.5, true));
    for (LabeledSlider *fx : {fxGrain_, fxAngle_, fxScale_, fxSwirl_})
        left->addWidget(fx);

    editor_->onChange = [self] {
        if (self)
            self->editorChanged();
    };
    editor_->onSelect = [self] {
        if (!self)
            return;
        self->updateDelete();
        self->syncPickerToSelection();
    };
    picker_->onChange = [self](const QColor &c) {
        if (!self)
            return;
        // The push comes before the colour is set, so the entry holds the old colour. It coalesces
        // because dragging in the picker can report many colours in quick succession.
        self->pushUndo(true);
        self->editor_->model().setSelectedColor(RgbOps::of(c));
        self->editor_->update();
        self->report();
    };
    picker_->saveBtn()->hide();

    auto *main = new QHBoxLayout;
    main->setSpacing(14);
    main->setAlignment(Qt::AlignTop);
    main->addLayout(left);
    main->addWidget(PickerLook::divider(true));
    main->addWidget(picker_, 0, Qt::AlignTop);

    auto *save = new QPushButton(LE(QStringLiteral("プリセットに保存")));
    connect(save, &QPushButton::clicked, this, [this] { savePreset(); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(14);
    outer->addLayout(main);
    outer->addWidget(save);
    // The panel takes the layout's size hint and can't be resized by hand.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Covers the colour picker in swirl-centre mode so that its clicks go nowhere.
    pickerBlocker_ = new QWidget(this);
    // The blocker is in no layout, so `editModeChanged` has to place it over the picker by hand.
    pickerBlocker_->hide();
    adjustSize();
}

double MeshGradientPickerController::pickerAlpha() const {
    // No effect is attached until the first mode change, and the picker is then fully opaque.
    const auto *effect = dynamic_cast<const QGraphicsOpacityEffect *>(picker_->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

QPushButton *MeshGradientPickerController::modeButton(int mode) const {
    return static_cast<QPushButton *>(modeGroup_->button(mode));
}

// Moves the slider without making an edit of it. QSlider emits valueChanged for setValue as well,
// and without the flag an undo would push a new entry and empty the redo stack.
void MeshGradientPickerController::setSharpSliderValue(double v) {
    settingSharpness_ = true;
    // Rounding matters since 2.3 * 100 falls just under 230 in floating point and a plain cast
    // would give 229. A value of 20 is clamped to 14, and a non-finite one becomes 5.5.
    sharpSlider_->setValue(
        int(std::lround(std::clamp(std::isfinite(v) ? v : 5.5, 1.5, 14.0) * kSharpScale)));
    settingSharpness_ = false;
}

void MeshGradientPickerController::updateDelete() {
    // Follows the model's rule that two points must remain: with three the button is on, with two
    // it is off.
    deleteBtn_->setEnabled(editor_->model().editMode == 0 &&
                           editor_->model().spec.points.size() > 2);
}

void MeshGradientPickerController::syncPickerToSelection() {
    const auto c = editor_->model().selectedColor();
    picker_->setRgb(c ? *c : RgbOps::of(QColor(0x8E, 0x8E, 0x93)));
}

void MeshGradientPickerController::report() {
    if (onChange)
        onChange(editor_->model().spec);
}

// Nothing is pushed here, because the press that began the edit has already recorded the earlier
// state.
void MeshGradientPickerController::editorChanged() {
    updateDelete();
    syncPickerToSelection();
    report();
}

void MeshGradientPickerController::editModeChanged(int mode) {
    editor_->model().editMode = mode;
    editor_->update();
    const bool swirl = mode == 1;
    auto *dim = new QGraphicsOpacityEffect(picker_);
    dim->setOpacity(swirl ? 0.35 : 1.0);
    // The widget takes ownership of the effect and deletes the one it had, so a new effect per
    // switch doesn't pile up.
    picker_->setGraphicsEffect(dim);
    // Copied at each switch because the layout may have moved the picker since the last one.
    pickerBlocker_->setGeometry(picker_->geometry());
    pickerBlocker_->setVisible(swirl);
    pickerBlocker_->raise();
    // Needed when the mode is changed from code rather than by a click. It can't call back into
    // this method, since setChecked doesn't emit idClicked.
    if (QPushButton *b = modeButton(mode))
        b->setChecked(true);
    updateDelete();
}

void MeshGradientPickerController::sharpChanged() {
    pushUndo(true);
    editor_->model().spec.sharpness = sharpSlider_->value() / kSharpScale;
    editor_->update();
    report();
}

void MeshGradientPickerController::deletePoint() {
    // Recorded before the deletion so that the entry still contains the point.
    pushUndo(false);
    if (editor_->model().deleteSelected())
        editor_->update();
    updateDelete();
    syncPickerToSelection();
    report();
}

void MeshGradientPickerController::savePreset() {
    if (onSave)
        onSave(editor_->model().spec);
}

void MeshGradientPickerController::pushUndo(bool coalesce) {
    history_.push(editor_->model().spec, coalesce);
}

// Puts a stored state into the model and the controls. It pushes nothing itself, since the history
// has already moved the states between its stacks.
void MeshGradientPickerController::applySpec(const MeshSpec &spec) {
    MeshEditorModel &m = editor_->model();
    m.spec = spec;
    editor_->update();
    // The restored list may be shorter: with index 4 selected and three points restored, the index
    // would lie past the end. The update above only schedules a paint, so the paint sees the
    // corrected selection.
    m.clampSelection();
    setSharpSliderValue(spec.sharpness);
    fxGrain_->setValue(spec.grain * 100);
    fxAngle_->setValue(spec.angle);
    fxScale_->setValue(spec.scale * 100);
    fxSwirl_->setValue(spec.swirl * 100);
    updateDelete();
    syncPickerToSelection();
    report();
}

void MeshGradientPickerController::undoLocal(bool redo) {
    // Taken before anything changes; the history puts it on the opposite stack so that the step
    // can be reversed.
    const MeshSpec now = editor_->model().spec;
    const auto target = redo ? history_.redo(now) : history_.undo(now);
    if (!target) {
        if (beep)
            beep();
        return;
    }
    applySpec(*target);
}

void MeshGradientPickerController::installKeyFilter() {
    if (keyFilterInstalled_ || !qApp)
        return;
    qApp->installEventFilter(this);
    keyFilterInstalled_ = true;
}

void MeshGradientPickerController::removeKeyFilter() {
    if (!keyFilterInstalled_ || !qApp)
        return;
    qApp->removeEventFilter(this);
    keyFilterInstalled_ = false;
}

bool MeshGradientPickerController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter sees the events of the whole application, so keys meant for other windows are
    // passed on.
    if (!w || w->window() != this)
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    if (!isUndoKey(k))
        return false;
    // Qt asks with ShortcutOverride first; once accepted, the key arrives as an ordinary KeyPress,
    // which comes through this filter again and does the undo. Acting in both places would undo
    // twice per key.
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut of another window or a field's own undo takes it.
        event->accept();
        return true;
    }
    undoLocal(k->modifiers() & Qt::ShiftModifier);
    return true;
}

void MeshGradientPickerController::panelClosing() {
    removeKeyFilter();
    // A picker opened later may already hold the slot and must not be cleared from it.
    if (currentMeshPicker() == this)
        currentMeshPicker() = nullptr;
}

} // namespace pictavo
