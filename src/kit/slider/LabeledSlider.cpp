/*
 * Builds the slider row and joins its widgets to a SliderCore, which holds the value and the
 * rules. Drags, typed text and arrow keys go to the core first; sync then copies the core's range,
 * value and text back into the slider and the field. Owner writes take the same way back. Since
 * setting the slider does not report, this copying cannot loop.
 */
#include "kit/slider/LabeledSlider.h"

#include "foundation/Localization.h"
#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2Accessibility.h"
#include "kit/slider/IV2Slider.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

namespace pictavo {

namespace {

// Accepts an empty text or number characters (any script), "-" and "."; parsing decides later.
class NumberCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override {
        // Texts such as "-" or "1-2" must count as acceptable, because QLineEdit emits
        // editingFinished only for acceptable input; the parser then reads them as 0.
        return SliderCore::keepNumberText(input) == input ? Acceptable : Invalid;
    }
};

} // namespace

ValueField::ValueField(QWidget *parent) : QLineEdit(parent) {
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setValidator(new NumberCharacters(this));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = palette();
    // The base is transparent so that the rounded background drawn in paintEvent is not covered by
    // QLineEdit's own.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Highlight, IV2::brand());
    pal.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(pal);
}

void ValueField::focusInEvent(QFocusEvent *e) {
    // The base class goes first because it may set a selection of its own; the callback's
    // selection then comes last.
    QLineEdit::focusInEvent(e);
    if (onBeginFocus)
        onBeginFocus();
}

void ValueField::keyPressEvent(QKeyEvent *e) {
    // Without a handler the arrows keep their usual QLineEdit behaviour.
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && onArrow) {
        onArrow(e->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void ValueField::paintEvent(QPaintEvent *e) {
    {
        // The inner block ends this painter before QLineEdit opens its own, since a widget can
        // have only one active painter.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, IV2::fillTint());
        if (hasFocus()) {
            p.setPen(QPen(IV2::brand400(), 1.5));
            // Half the 1.5 pen width is taken off each side, and off the radius (6 - 0.75 = 5.25),
            // so the ring is not cut at the edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 5.25, 5.25);
        }
    }
    QLineEdit::paintEvent(e);
}

KeyframeDiamondButton::KeyframeDiamondButton(QWidget *parent) : EditorButton(parent) {
    IV2Accessibility::install();
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    color_ = IV2::orange();
}

void KeyframeDiamondButton::setDiamond(bool filled, const QColor &color) {
    filled_ = filled;
    color_ = color;
    // The checked state follows the filled look, so the two agree after each call.
    setChecked(filled);
    update();
}

void KeyframeDiamondButton::paintContent(QPainter &p) {
    // Multiplies instead of replacing, so an opacity already set on the painter still counts.
    p.setOpacity(p.opacity() * opacity_);
    const QRectF image(QPointF((width() - 12) / 2.0, (height() - 12) / 2.0), QSizeF(12, 12));
    IV2::drawDiamond(p, image, 8, filled_, color_);
}

LabeledSlider::LabeledSlider(const QString &title, double lower, double upper, double width,
                             QWidget *parent)
    : QWidget(parent), core_(title, lower, upper) {
    // The widgets start without a parent; adding the layouts to this row makes it their owner.
    diamond_ = new KeyframeDiamondButton;
    slider_ = new IV2Slider;
    slider_->setRange(lower, upper);
    slider_->setValue(lower);
    field_ = new ValueField;
    field_->setText(QStringLiteral("0"));

    // The core was given the raw title because units are looked up by it; only the shown and
    // spoken texts are translated.
    titleLabel_ = new QLabel(LE(title));
    titleLabel_->setWordWrap(true);
    titleLabel_->setFont(IV2::rowFont());
    IV2::setTextColour(titleLabel_, IV2::textSecondary());
    titleLabel_->setMaximumHeight(QFontMetrics(IV2::rowFont()).lineSpacing() * 2 + 2);

    field_->setFont(EditorTheme::mono());
    IV2::setTextColour(field_, IV2::textPrimary());
    field_->setFixedSize(64, 28);
    field_->setAccessibleName(LE(title));
    slider_->setAccessibleName(LE(title));

    diamond_->setFixedWidth(16);
    diamond_->setFixedHeight(16);
    diamond_->hide();

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    header->addWidget(diamond_);
    header->addWidget(titleLabel_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(field_);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addLayout(header);
    column->addWidget(slider_);
    const int w = int(std::lround(width));
    slider_->setFixedWidth(w);
    setFixedWidth(w);

    // The field's callbacks are plain functions that Qt does not disconnect when the row is
    // destroyed, so they check a guarded pointer.
    QPointer<LabeledSlider> self(this);
    // Set only after the slider and the field exist, because sync uses both.
    core_.onFieldUpdate = [this] { sync(); };
    slider_->onMoved = [this](double v, SliderCore::Phase phase) {
        core_.sliderMoved(v, phase);
        sync();
    };
    connect(field_, &QLineEdit::editingFinished, this, [this] {
        core_.fieldCommitted(field_->text());
        sync();
    });
    field_->onBeginFocus = [self] {
        if (self)
            self->core_.beginEditing();
    };
    field_->onArrow = [self](int direction) {
        if (!self)
            return;
        self->core_.arrowStep(direction);
        // Taking the focus runs beginEditing, which finds the bare number already in place; the
        // sync below then selects it.
        if (!self->field_->hasFocus())
            self->field_->setFocus(Qt::OtherFocusReason);
        self->sync();
    };
    connect(diamond_, &QAbstractButton::clicked, this, [this] {
        // The diamond's look follows the owner's state, not the click.
        diamond_->setChecked(diamond_->keyed());
        if (animKey && onKeyframeToggle)
            onKeyframeToggle(*animKey);
    });
}

void LabeledSlider::sync() {
    // The range must come before the value: with an old maximum of 10 and a new one of 20, a value
    // of 15 set first would be cut to 10.
    slider_->setRange(core_.sliderMin(), core_.sliderMax());
    slider_->setValue(core_.sliderValue());
    // setText drops the cursor position and the selection, so an unchanged text is left alone.
    if (field_->text() != core_.fieldText())
        field_->setText(core_.fieldText());
    if (core_.fieldAllSelected())
        field_->selectAll();
}

void LabeledSlider::setFormat(std::function<QString(double)> f) {
    // No sync is needed here, as the core re-renders the text and calls onFieldUpdate.
    core_.setFormat(std::move(f));
}

void LabeledSlider::setValue(double v) {
    core_.setValue(v);
    sync();
}

void LabeledSlider::setRowEnabled(bool enabled) {
    rowEnabled_ = enabled;
    slider_->setEnabled(enabled);
    field_->setEnabled(enabled);
    IV2::setTextColour(field_, enabled ? IV2::textPrimary() : EditorTheme::disabledText());
}

void LabeledSlider::setDynamicMax(double m, bool clampValue) {
    core_.setDynamicMax(m, clampValue);
    // The core sends no update when the value still fits, so this call is what brings the new
    // maximum to the slider.
    sync();
}

void LabeledSlider::updateKeyframeDiamond(bool visible, bool keyed, bool onHead, bool enabled) {
    // A row without an animKey never shows the diamond, whatever the caller asks for.
    const bool show = visible && animKey.has_value();
    diamond_->setVisible(show);
    diamond_->setEnabled(enabled);
    const QString label = LE(QStringLiteral("キーフレームアニメーション")) + QStringLiteral(" · ") +
                          slider_->accessibleName();
    diamond_->setAccessibleName(label);
    diamond_->setToolTip(label);
    diamond_->setOpacity(enabled ? 1.0 : 0.35);
    if (show)
        diamond_->setDiamond(keyed, onHead ? QColor(0xFF, 0x3B, 0x30) : IV2::orange());
    else
        diamond_->setChecked(keyed);
}

} // namespace pictavo
