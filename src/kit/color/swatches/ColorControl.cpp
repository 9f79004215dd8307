/*
 * Lays out a swatch grid above a row with the current colour, its text and two tool buttons, and
 * leads each way of picking into choose. choose stores the colour, has refresh redraw the widgets
 * from color_ and then calls onPick_, so the callback meets a control that is already up to date.
 * Swatches and typed text go through the shared text parser, while the eyedropper and the colour
 * panel deliver a QColor directly.
 */
#include "kit/color/swatches/ColorControl.h"

#include "foundation/Localization.h"
#include "kit/color/eyedropper/ScreenEyedropper.h"
#include "kit/color/stores/ColorPalettes.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// name() yields "#rrggbb", so a fill's alpha does not reach the style sheet.
QString swatchStyle(const QColor &fill, double border) {
    return QStringLiteral("QToolButton { background: %1; border: %2px solid %3; "
                          "border-radius: 4px; }")
        .arg(fill.name(), QString::number(border), EditorTheme::selRing().name());
}

} // namespace

ColorControl::ColorControl(const QColor &initial, std::function<void(const QColor &)> onPick,
                           QWidget *parent)
    : QWidget(parent), onPick_(std::move(onPick)), color_(initial), currentBox_(new QWidget),
      hexField_(new QLineEdit) {
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto &texts = ColorPalettes::controlTexts();
    for (std::size_t i = 0; i < texts.size() && i < 20; ++i) {
        auto *b = new QToolButton;
        b->setFixedSize(18, 18);
        connect(b, &QToolButton::clicked, this, [this, i] { swatchClicked(int(i)); });
        // Ten to a row: index 13 lands in row 1, column 3.
        grid->addWidget(b, int(i / 10), int(i % 10));
        // A button's place in this vector equals its index in controlTexts; refresh relies on that
        // to pair the two.
        swatchButtons_.push_back(b);
    }
    currentBox_->setFixedSize(24, 24);
    currentBox_->setAutoFillBackground(true);
    hexField_->setFixedWidth(80);
    hexField_->setFont(EditorTheme::mono());
    // Return is what commits the text; leaving the field does not, and the next refresh overwrites
    // what was typed.
    connect(hexField_, &QLineEdit::returnPressed, this, [this] { hexCommitted(); });
    auto *dropper = new QToolButton;
    dropper->setIcon(KitIcons::icon(QStringLiteral("eyedropper"), 14, EditorTheme::textDim()));
    dropper->setToolTip(LE(QStringLiteral("スポイト")));
    dropper->setAutoRaise(true);
    connect(dropper, &QToolButton::clicked, this, [this] { dropperClicked(); });
    auto *wheel = new QToolButton;
    wheel->setIcon(KitIcons::icon(QStringLiteral("paintpalette"), 14, EditorTheme::textDim()));
    wheel->setToolTip(LE(QStringLiteral("カラーパネル")));
    wheel->setAutoRaise(true);
    connect(wheel, &QToolButton::clicked, this, [this] { wheelClicked(); });

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(currentBox_);
    row->addWidget(hexField_);
    row->addWidget(dropper);
    row->addWidget(wheel);
    row->addStretch(1);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(8);
    // The widgets were made without a parent. Adding their layouts to main, which is installed on
    // this control, makes them its children, so they are destroyed with it.
    main->addLayout(grid);
    main->addLayout(row);
    // Called directly and not through choose, so construction does not call back.
    refresh();
}

void ColorControl::refresh() {
    QPalette pal = currentBox_->palette();
    pal.setColor(QPalette::Window, color_);
    currentBox_->setPalette(pal);
    const QString text = hex(color_);
    hexField_->setText(text);
    const auto &texts = ColorPalettes::controlTexts();
    for (std::size_t i = 0; i < swatchButtons_.size(); ++i) {
        // The ring follows the text, not the exact colour: a colour that prints the same six
        // digits as a swatch rings it. Both sides are lowered because hex prints upper case and
        // the palette is written in lower case.
        const bool on = texts[i].toLower() == text.toLower();
        swatchButtons_[i]->setProperty("ringWidth", on ? 2.5 : 0.0);
        swatchButtons_[i]->setStyleSheet(
            swatchStyle(RgbOps::toColor(ColorPalettes::paletteRgb(texts[i])), on ? 2.5 : 0));
    }
}

void ColorControl::choose(const QColor &c) {
    color_ = c;
    refresh();
    if (onPick_)
        onPick_(c);
}

void ColorControl::swatchClicked(int tag) {
    const auto &texts = ColorPalettes::controlTexts();
    if (tag < 0 || tag >= static_cast<int>(texts.size()))
        return;
    choose(color(texts[std::size_t(tag)]));
}

// Text that does not parse is not refused: it becomes the system red, which then replaces the text
// in the field and is reported like any other choice.
void ColorControl::hexCommitted() {
    choose(color(hexField_->text()));
}

void ColorControl::dropperClicked() {
    // The callback holds a guarded pointer, so a pick that arrives after the control is destroyed
    // does nothing.
    QPointer<ColorControl> self(this);
    ScreenEyedropper::start([self](const QColor &c) {
        if (self)
            self->choose(c);
    });
}

void ColorControl::wheelClicked() {
    // Made at the first click and then reused. It has no buttons because each change in it takes
    // effect at once through currentColorChanged.
    if (!panel_) {
        panel_ = new QColorDialog(this);
        panel_->setOption(QColorDialog::NoButtons);
        panel_->setModal(false);
        connect(panel_, &QColorDialog::currentColorChanged, this,
                [this](const QColor &c) { panelChanged(c); });
    }
    // Setting the panel's colour would otherwise emit currentColorChanged and report a choice
    // nobody made.
    const QSignalBlocker quiet(panel_);
    panel_->setCurrentColor(color_);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

// choose does not write to the panel, so a change there cannot loop back.
void ColorControl::panelChanged(const QColor &c) {
    choose(c);
}

} // namespace pictavo
