/*
 * Builds the video bar's control rows, the track summary card and a fader that announces a change
 * before it happens. Both row constructors end in build(), which nests the controls in a stack,
 * the stack in a document and the document in a scroll area. No layout manages the document or the
 * stack's place in it, so refit() positions them by hand on each resize and has to be called when
 * the controls change. The summary hides itself until update() fills it. Callbacks are tested when
 * they fire, so they may be set late or left empty.
 */
#include "kit/video/EditorVideoControls.h"

#include "foundation/Localization.h"
#include "kit/controls/EditorButton.h"
#include "kit/hosting/BlendScroller.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// Installing the layout on `owner` makes `owner` the parent of each view. The layout is returned
// so that build() can set stretches on it.
QHBoxLayout *row(const std::vector<QWidget *> &views, int spacing, QWidget *owner) {
    auto *l = new QHBoxLayout(owner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget *v : views)
        l->addWidget(v, 0, Qt::AlignVCenter);
    return l;
}

// The summary's borderless text button, in the light accent.
class LinkButton : public EditorButton {
public:
    using EditorButton::EditorButton;
    // Sized from the widget's own font, the one paintContent() draws with; the 8 extra pixels are
    // slack to the right of the text.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 8, 28}; }

protected:
    void paintContent(QPainter &p) override {
        p.setFont(font());
        p.setPen(isEnabled() ? EditorTheme::focus() : EditorTheme::disabledText());
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

EditorVideoControlRow::EditorVideoControlRow(const std::vector<QWidget *> &views, int height,
                                             QWidget *parent)
    : QWidget(parent) {
    build(views, height);
}

// With a left group 80 wide and a right group 140 wide, both side boxes get a minimum of 140. The
// Expanding policy set below is what build() looks for when it hands out stretch, so spare width
// is also split evenly and the middle does not drift.
EditorVideoControlRow::EditorVideoControlRow(const std::vector<QWidget *> &left,
                                             const std::vector<QWidget *> &middle,
                                             const std::vector<QWidget *> &right, QWidget *parent)
    : QWidget(parent) {
    auto *leftStack = new QWidget, *rightStack = new QWidget, *middleStack = new QWidget;
    row(left, 10, leftStack);
    row(right, 10, rightStack);
    row(middle, 10, middleStack);
    // Both side boxes take the wider side group's width, so the middle stays centred.
    const int side = std::max(leftStack->sizeHint().width(), rightStack->sizeHint().width());
    auto *leftBox = new QWidget, *rightBox = new QWidget;
    auto *ll = new QHBoxLayout(leftBox);
    ll->setContentsMargins(0, 0, 0, 0);
    // The stretch after the left group and the one before the right group push each group to its
    // outer edge when its box is wider than it.
    ll->addWidget(leftStack, 0, Qt::AlignLeft | Qt::AlignVCenter);
    ll->addStretch();
    auto *rl = new QHBoxLayout(rightBox);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addStretch();
    rl->addWidget(rightStack, 0, Qt::AlignRight | Qt::AlignVCenter);
    for (QWidget *box : {leftBox, rightBox}) {
        box->setFixedHeight(32);
        box->setMinimumWidth(side);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    build({leftBox, middleStack, rightBox}, 45);
}

void EditorVideoControlRow::build(const std::vector<QWidget *> &views, int height) {
    height_ = height;
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBar(new BlendScroller(Qt::Horizontal));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // refit() sets the document's size itself; a resizable widget would be resized by the scroll
    // area instead.
    scroll_->setWidgetResizable(false);
    document_ = new QWidget;
    stack_ = new QWidget(document_);
    auto *l = row(views, 8, stack_);
    // Expanding side boxes share the room equally.
    for (int i = 0; i < l->count(); ++i)
        if (QWidget *w = l->itemAt(i)->widget();
            w && w->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding)
            l->setStretch(i, 1);
    scroll_->setWidget(document_);
    // Has to follow setWidget(), which turns the document's background filling on. With both fills
    // off, what lies behind the row shows through.
    document_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
}

void EditorVideoControlRow::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    refit();
}

int EditorVideoControlRow::fittingWidth() const {
    return stack_->sizeHint().width() + 24;
}

// For controls 300 wide and 32 tall in a row 500 wide with height_ 45, fitting is 324, so the
// document becomes 500 wide and the stack sits at (12, 6), 476 wide. In a row 200 wide the
// document stays at 324 and scrolls.
void EditorVideoControlRow::refit() {
    scroll_->setGeometry(rect());
    // The document fills the visible width, or grows with its controls plus 12 on each side.
    const int fitting = fittingWidth();
    // The scroll area has no frame and no vertical bar: its width is the visible width, also
    // before the viewport has been laid out.
    const int docW = std::max(scroll_->width(), fitting);
    document_->resize(docW, height_);
    const int stackH = stack_->sizeHint().height();
    stack_->setGeometry(12, (height_ - stackH) / 2, docW - 24, stackH);
}

QIcon EditorVideoControlRow::magnetIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(32.0 / 24, 32.0 / 24); // a 24-unit design at 16 points, two pixels per point
    QPainterPath path;
    path.moveTo(5, 3);
    path.lineTo(9, 3);
    path.lineTo(9, 13);
    // The inner curve bottoms out at y = 16 and the outer one, drawn back the other way, at y =
    // 20.5, so the bend is about as thick as the 4-unit legs.
    path.cubicTo(9, 17, 15, 17, 15, 13);
    path.lineTo(15, 3);
    path.lineTo(19, 3);
    path.lineTo(19, 13);
    path.cubicTo(19, 23, 5, 23, 5, 13);
    path.closeSubpath();
    path.moveTo(5, 8);
    path.lineTo(9, 8);
    path.moveTo(15, 8);
    path.lineTo(19, 8);
    // The width is converted to design units: 1.65 × 24 / 16 = 2.475, which the scale turns into
    // 3.3 pixels, or 1.65 points.
    p.setPen(QPen(Qt::black, 1.65 * 24 / 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.end();
    // Set only after painting: a ratio of 2 on the pixmap beforehand would make the painter scale
    // the drawing a second time.
    pm.setDevicePixelRatio(2);
    QIcon icon(pm);
    icon.setIsMask(true);
    return icon;
}

EditorTrackSummary::EditorTrackSummary(int width, QWidget *parent) : QWidget(parent) {
    setFixedWidth(width);
    name_ = new QLabel;
    name_->setFont(EditorTheme::font(12, QFont::DemiBold));
    timing_ = new QLabel;
    QFont digits = EditorTheme::font(11);
    digits.setStyleHint(QFont::Monospace);
    timing_->setFont(digits);
    timing_->setWordWrap(true);
    // The card's width less its two 12-pixel margins, so long timing text wraps inside the card.
    timing_->setMaximumWidth(width - 24);
    for (auto [label, colour] :
         {std::pair{name_, EditorTheme::text()}, std::pair{timing_, EditorTheme::textDim()}}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, colour);
        label->setPalette(pal);
    }
    action_ = new LinkButton;
    action_->setFont(EditorTheme::font(12));
    action_->setText(LE(QStringLiteral("トラック設定…")));
    action_->setAccessibleName(action_->text());
    action_->setFixedHeight(28);
    connect(action_, &QAbstractButton::clicked, this, [this] {
        if (onSettings)
            onSettings();
    });
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);
    stack->addWidget(name_);
    stack->addWidget(timing_);
    stack->addWidget(action_, 0, Qt::AlignLeft);
    hide();
}

QString EditorTrackSummary::timingText(double start, double duration) {
    return LE(QStringLiteral("開始")) + QString::asprintf(" %.2fs  ·  ", start) +
           LE(QStringLiteral("長さ")) + QString::asprintf(" %.2fs", duration);
}

QString EditorTrackSummary::timing() const {
    return timing_->text();
}

// Replaces the texts and reveals the card. The tooltip carries the full name for when the label is
// too narrow to show it.
void EditorTrackSummary::update(const QString &name, double start, double duration) {
    name_->setText(name);
    name_->setToolTip(name);
    timing_->setText(timingText(start, duration));
    show();
}

void EditorTrackSummary::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, EditorTheme::card());
}

// onBegin runs first because QSlider may move the handle during the press itself; the owner can
// still read the old value().
void EditorMixerSlider::mousePressEvent(QMouseEvent *e) {
    if (onBegin)
        onBegin();
    QSlider::mousePressEvent(e);
}

// As with the mouse, the callback precedes the base class, which applies the arrow key's step.
void EditorMixerSlider::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (onBegin)
            onBegin();
        break;
    default:
        break;
    }
    QSlider::keyPressEvent(e);
}

} // namespace pictavo
