/*
 * Draws an inspector row that summarises one colour choice and opens a chooser. The owner pushes
 * mode, colour and gradient in through update(), which fills the labels and hands the paint to
 * SwatchDot. Background and border are worked out in setActive() and kept in members, and
 * paintContent() draws from them. appearanceChanged() goes back through setActive(), so enabled
 * state and hover are read again there. A click leaves through activate() to onOpen.
 */
#include "kit/color/swatches/ColorWellRow.h"

#include "foundation/Localization.h"
#include "kit/accordion/AccordionChevron.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

namespace {

void tint(QLabel *l, const QColor &c) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}

// The rounded field-coloured pill that holds the swatch, mode text and chevron.
class RowPill : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(EditorTheme::field());
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

} // namespace

SwatchDot::SwatchDot(QWidget *parent) : QWidget(parent) {
    setFixedSize(16, 16);
}

void SwatchDot::setFill(const QColor &color) {
    fill_ = color;
    // An empty gradient_ is what makes paintEvent() fall back to fill_.
    gradient_.clear();
    QWidget::update();
}

void SwatchDot::setGradient(const std::vector<QColor> &colors) {
    gradient_ = colors;
    QWidget::update();
}

void SwatchDot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath circle;
    circle.addEllipse(r);
    // Two colours are the minimum, since the position divides by size - 1. Three colours land at
    // 0, 0.5 and 1.
    if (gradient_.size() >= 2) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        for (std::size_t i = 0; i < gradient_.size(); ++i)
            g.setColorAt(double(i) / double(gradient_.size() - 1), gradient_[i]);
        p.fillPath(circle, g);
    } else {
        p.fillPath(circle, fill_);
    }
    // A faint white rim at 46/255 opacity. Insetting by half the pen width keeps the 1-pixel
    // stroke inside the widget.
    p.setPen(QPen(QColor(255, 255, 255, 46), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

ColorWellRow::ColorWellRow(const QString &label, double width, QWidget *parent)
    : EditorActionControl(parent), titleLabel_(new QLabel(LE(label))), swatch_(new SwatchDot),
      modeLabel_(new QLabel(LE(QStringLiteral("単色")))) {
    setFixedWidth(int(width));
    titleLabel_->setFont(EditorTheme::font(12.5));
    modeLabel_->setFont(EditorTheme::font(11));
    setAccessibleName(titleLabel_->text());

    auto *chevron = new ChevronView;
    chevron->setFixedSize(10, 10);
    auto *pill = new RowPill;
    pill->setFixedHeight(22);
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(4, 0, 7, 0);
    pillRow->setSpacing(6);
    pillRow->addWidget(swatch_, 0, Qt::AlignVCenter);
    pillRow->addWidget(modeLabel_, 0, Qt::AlignVCenter);
    pillRow->addWidget(chevron, 0, Qt::AlignVCenter);

    auto *content = new QHBoxLayout(this);
    content->setContentsMargins(10, 9, 10, 9);
    content->setSpacing(8);
    content->addWidget(titleLabel_, 0, Qt::AlignVCenter);
    content->addStretch(1);
    content->addWidget(pill, 0, Qt::AlignVCenter);
    // Matches the content: the 22-pixel pill plus margins of 9 above and below gives 40.
    setFixedHeight(40);
    // Lets presses on the title and pill fall through to the row. The attribute covers the pill's
    // children too, so swatch, mode text and chevron need no setting of their own.
    for (QWidget *w : {static_cast<QWidget *>(pill), static_cast<QWidget *>(titleLabel_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Has to come after the labels exist, because it tints them. It also gives background_ its
    // first value.
    appearanceChanged();
}

void ColorWellRow::setLabel(const QString &label) {
    titleLabel_->setText(LE(label));
    setAccessibleName(titleLabel_->text());
}

void ColorWellRow::update(const QString &mode, const std::optional<QColor> &color,
                          const std::optional<std::vector<QColor>> &gradient) {
    modeLabel_->setText(LE(mode));
    setAccessibleDescription(modeLabel_->text());
    // A gradient with fewer than two colours counts as none, and setFill() then also drops a
    // gradient shown earlier.
    if (gradient && gradient->size() >= 2)
        swatch_->setGradient(*gradient);
    else
        swatch_->setFill(color ? *color : QColor::fromRgbF(0.5f, 0.5f, 0.5f));
}

// Disabled wins over active, and active wins over hover, when the background is chosen. The border
// follows the active flag alone.
void ColorWellRow::setActive(bool active) {
    isActive_ = active;
    if (!isEnabled())
        background_ = EditorTheme::disabledFill();
    else if (active) {
        background_ = EditorTheme::accent();
        background_.setAlphaF(0.18f);
    } else if (isHovered())
        background_ = EditorTheme::hover();
    else
        background_ = EditorTheme::card();
    borderWidth_ = active ? 1 : 0;
    QWidget::update();
}

void ColorWellRow::activate() {
    if (onOpen)
        onOpen();
}

void ColorWellRow::appearanceChanged() {
    // Passing the current flag back in recomputes the background without changing the state.
    setActive(isActive_);
    const QColor &c = isEnabled() ? EditorTheme::textDim() : EditorTheme::disabledText();
    tint(titleLabel_, c);
    tint(modeLabel_, c);
}

QString ColorWellRow::titleText() const {
    return titleLabel_->text();
}

QString ColorWellRow::modeText() const {
    return modeLabel_->text();
}

void ColorWellRow::paintContent(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(borderWidth_ > 0 ? QPen(EditorTheme::accent(), borderWidth_) : Qt::NoPen);
    p.setBrush(background_);
    // The half-pixel inset centres the 1-pixel border on whole pixels, so it is neither blurred
    // nor cut off at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace pictavo
