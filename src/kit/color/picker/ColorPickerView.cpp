/*
 * Builds the picker's content and keeps its parts showing one colour. The wheel's hue, saturation
 * and brightness are that colour; the bar carries copies, and the text fields and swatch are
 * written from them. User input first changes the wheel's values, then redraws through refreshAll,
 * and calls report last, because report reads the wheel. Colours set by code skip the report, so
 * an onChange handler can call setColor without starting a loop. Callbacks given to child widgets
 * and the eyedropper hold a QPointer, so a late call finds null instead of a dead view.
 */
#include "kit/color/picker/ColorPickerView.h"

#include "foundation/Localization.h"
#include "kit/color/eyedropper/ScreenEyedropper.h"
#include "kit/color/picker/BrightnessBar.h"
#include "kit/color/picker/ColorWellView.h"
#include "kit/color/picker/CurrentColorSwatch.h"
#include "kit/color/picker/HSBWheelView.h"
#include "kit/color/picker/PickerLook.h"
#include "kit/color/stores/ColorPresetStore.h"
#include "kit/color/stores/ColorText.h"
#include "kit/color/stores/ColorWellsStore.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

namespace {

QLineEdit *makeField() {
    auto *f = new QLineEdit;
    f->setAlignment(Qt::AlignCenter);
    f->setFrame(true);
    f->setFont(EditorTheme::font(11));
    f->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    f->setMinimumWidth(20);
    return f;
}

QHBoxLayout *row(int spacing) {
    auto *l = new QHBoxLayout;
    l->setSpacing(spacing);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}

// setLayout gives the new widget ownership of the layout and makes the widgets already in it its
// children. The wrapper itself has no parent until the caller adds it to a layout.
QWidget *fixedWidth(QLayout *layout, double width) {
    auto *w = new QWidget;
    w->setLayout(layout);
    w->setFixedWidth(int(width));
    return w;
}

} // namespace

ColorPickerView::ColorPickerView(QWidget *parent)
    : QWidget(parent), wheel_(new HSBWheelView), briBar_(new BrightnessBar), rF_(makeField()),
      gF_(makeField()), bF_(makeField()), hexF_(makeField()), preview_(new CurrentColorSwatch),
      favRow_(row(5)), saveBtn_(new QPushButton), dropperBtn_(new QToolButton) {
    build();
}

void ColorPickerView::build() {
    QPointer<ColorPickerView> self(this);
    wheel_->onChange = [self] {
        if (self)
            self->wheelOrBriChanged();
    };
    // This copies the function, so it must follow the assignment above. Wheel and bar then share
    // one handler.
    briBar_->onChange = wheel_->onChange;
    for (QLineEdit *f : {rF_, gF_, bF_, hexF_}) {
        // textEdited fires for user edits but not for setText, so refreshAll can fill the fields
        // without being taken for typing. typingIn_ is set first because textChanged leads to
        // refreshAll, which must leave this field's text and cursor alone.
        connect(f, &QLineEdit::textEdited, this, [this, f] {
            typingIn_ = f;
            textChanged(f);
        });
        connect(f, &QLineEdit::editingFinished, this, [this, f] {
            if (typingIn_ == f)
                typingIn_ = nullptr;
        });
    }

    auto *rgbRow = row(6);
    rgbRow->addWidget(PickerLook::label(QStringLiteral("R")));
    rgbRow->addWidget(rF_, 1);
    rgbRow->addWidget(PickerLook::label(QStringLiteral("G")));
    rgbRow->addWidget(gF_, 1);
    rgbRow->addWidget(PickerLook::label(QStringLiteral("B")));
    rgbRow->addWidget(bF_, 1);

    dropperBtn_->setIcon(KitIcons::icon(QStringLiteral("eyedropper"), 14, EditorTheme::textDim()));
    dropperBtn_->setIconSize(QSize(14, 14));
    dropperBtn_->setAutoRaise(true);
    dropperBtn_->setToolTip(LE(QStringLiteral("スポイト")));
    dropperBtn_->setAccessibleName(LE(QStringLiteral("スポイト")));
    connect(dropperBtn_, &QToolButton::clicked, this, [this] { eyedropper(); });
    auto *hexRow = row(6);
    hexRow->addWidget(PickerLook::label(QStringLiteral("#")));
    hexRow->addWidget(hexF_, 1);
    hexRow->addWidget(dropperBtn_);

    preview_->colorProvider = [self] { return self ? self->color() : QColor(Qt::black); };
    preview_->setToolTip(LE(QStringLiteral("現在色 — ドラッグして右の枠へ保存できます")));
    preview_->setFixedSize(40, 22);
    auto *colorRow = row(8);
    // The wells share what the swatch leaves: 288 - 40 - 8 = 240, less eight gaps of 5, gives nine
    // wells about 22 each.
    colorRow->addWidget(preview_);
    colorRow->addLayout(favRow_, 1);

    saveBtn_->setText(LE(QStringLiteral("プリセットに保存")));
    connect(saveBtn_, &QPushButton::clicked, this, [this] { saveFav(); });

    auto *wheelBox = new QWidget;
    auto *wheelLayout = new QHBoxLayout(wheelBox);
    wheelLayout->setContentsMargins(0, 0, 0, 0);
    wheel_->setFixedSize(208, 208);
    wheelLayout->addWidget(wheel_, 0, Qt::AlignCenter);
    wheelBox->setFixedSize(int(contentW), 208);
    briBar_->setFixedSize(int(contentW), 22);
    saveBtn_->setFixedWidth(int(contentW));

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(12);
    main->addWidget(wheelBox);
    main->addWidget(briBar_);
    main->addWidget(fixedWidth(rgbRow, contentW));
    main->addWidget(fixedWidth(hexRow, contentW));
    main->addWidget(fixedWidth(colorRow, contentW));
    main->addWidget(saveBtn_);
    rebuildWells();
    refreshAll();
}

// Runs once, from build. It appends to wells_ and favRow_ without emptying them, so a second call
// would add a second set of wells.
void ColorPickerView::rebuildWells() {
    QPointer<ColorPickerView> self(this);
    for (int i = 0; i < ColorWellsStore::slotCount; ++i) {
        auto *well = new ColorWellView(i);
        well->onApply = [self](const QColor &c) {
            if (!self)
                return;
            self->setColor(c);
            self->report();
        };
        well->onDrop = [self](int slot, const QColor &c) {
            if (!self)
                return;
            // The well does not change its own colour: the store is written first, then all wells
            // are read back from it.
            ColorWellsStore::set(slot, std::optional<QColor>(c));
            self->refreshWells();
        };
        well->onClear = [self](int slot) {
            if (!self)
                return;
            ColorWellsStore::set(slot, std::optional<Rgb>());
            self->refreshWells();
        };
        wells_.push_back(well);
        favRow_->addWidget(well, 1);
    }
    refreshWells();
}

void ColorPickerView::refreshWells() {
    const auto stored = ColorWellsStore::slots_();
    for (std::size_t i = 0; i < wells_.size(); ++i) {
        // The store may return fewer entries than there are wells; a well past the end shows as
        // empty. The const reference keeps the conditional's temporary alive for the loop body.
        const auto &slot = i < stored.size() ? stored[i] : std::optional<Rgb>();
        wells_[i]->color = slot ? std::optional<QColor>(RgbOps::toColor(*slot)) : std::nullopt;
        wells_[i]->update();
    }
}

Hsv ColorPickerView::hsv() const {
    return {wheel_->hue, wheel_->sat, wheel_->bri};
}

Rgb ColorPickerView::rgb() const {
    return HsvOps::toRgb(hsv());
}

QColor ColorPickerView::color() const {
    return RgbOps::toColor(rgb());
}

// Clamps each component, then writes wheel and bar together so that neither keeps a stale value. A
// grey or black has no hue to recover: fromRgb returns hue 0 and saturation 0, and the marker goes
// to the wheel's centre.
void ColorPickerView::setRgb(const Rgb &rgb) {
    const Hsv h = HsvOps::fromRgb({RgbOps::clampComponent(rgb[0]), RgbOps::clampComponent(rgb[1]),
                                   RgbOps::clampComponent(rgb[2])});
    wheel_->hue = briBar_->hue = h.hue;
    wheel_->sat = briBar_->sat = h.sat;
    wheel_->bri = briBar_->bri = h.bri;
    refreshAll();
}

void ColorPickerView::setColor(const QColor &color) {
    setRgb(RgbOps::of(color));
}

void ColorPickerView::refreshAll() {
    wheel_->update();
    briBar_->update();
    const Rgb c = rgb();
    syncing_ = true;
    // A field being typed in keeps its text. The decimal fields round while the hexadecimal
    // field truncates, so a component of exactly 0.5 shows 128 and 7F.
    const auto typing = [this](const QLineEdit *f) { return f == typingIn_ && f->hasFocus(); };
    QLineEdit *const fields[] = {rF_, gF_, bF_};
    for (std::size_t i = 0; i < 3; ++i)
        if (!typing(fields[i]))
            fields[i]->setText(QString::number(std::lround(c[i] * 255.0)));
    if (!typing(hexF_))
        hexF_->setText(ColorText::hex(c).mid(1));
    preview_->setFill(RgbOps::toColor(c));
    syncing_ = false;
}

// Takes hue and saturation from the wheel and brightness from the bar, whichever of them moved.
// Nothing is converted through RGB here, so dragging brightness to 0 and back keeps the hue and
// saturation that black would lose.
void ColorPickerView::wheelOrBriChanged() {
    briBar_->hue = wheel_->hue;
    briBar_->sat = wheel_->sat;
    wheel_->bri = briBar_->bri;
    refreshAll();
    report();
}

void ColorPickerView::textChanged(QLineEdit *field) {
    if (syncing_)
        return;
    if (field == hexF_) {
        const auto rgb = ColorText::hexField(field->text());
        // Text that hexField cannot read leaves the colour as it is and reports nothing.
        if (!rgb)
            return;
        setRgb(*rgb);
    } else {
        // All three fields are read even when one was edited, so the other two components come
        // from their rounded text: a component of 0.5, shown as 128, is read back from 128.
        setRgb({ColorText::componentField(rF_->text()), ColorText::componentField(gF_->text()),
                ColorText::componentField(bF_->text())});
    }
    report();
}

void ColorPickerView::report() {
    if (onChange)
        onChange(color());
}

void ColorPickerView::eyedropper() {
    QPointer<ColorPickerView> self(this);
    ScreenEyedropper::start([self](const QColor &picked) {
        if (!self)
            return;
        self->setColor(picked);
        self->report();
    });
}

void ColorPickerView::saveFav() {
    if (editingIndex)
        ColorPresetStore::update(*editingIndex, rgb());
    else
        ColorPresetStore::add(rgb());
}

} // namespace pictavo
