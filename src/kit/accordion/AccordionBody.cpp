/*
 * Folds a content widget by changing the body's own fixed height, so the content is clipped and
 * never squeezed. The body is in one of two modes: with limited_ set its height follows limit_,
 * otherwise it follows the natural height measured from the content. setExpanded() switches mode,
 * at once or through an animation whose ticks call setLimit(). Layout requests arrive in
 * followContent(), and showEvent() brings the mode back in line with expanded_.
 */
#include "kit/accordion/AccordionBody.h"

#include <QChildEvent>
#include <QEasingCurve>
#include <QEvent>
#include <QVariantAnimation>
#include <cmath>

namespace pictavo {

namespace {

// The kit's shared motion: control points (0.32, 0.72) and (0, 1).
QEasingCurve kitMotion() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.32, 0.72), QPointF(0, 1), QPointF(1, 1));
    return c;
}

// Recurses through the widget tree. A child that is not a widget, such as a layout, fails the cast
// and ends that branch.
void makeMouseTransparent(QObject *o) {
    if (auto *w = qobject_cast<QWidget *>(o)) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        for (QObject *c : w->children())
            makeMouseTransparent(c);
    }
}

} // namespace

AccordionBody::AccordionBody(QWidget *content, double width, double topInset, double hInset,
                             double bottomInset, QWidget *parent)
    : QWidget(parent), content_(content), width_(width), top_(topInset), h_(hInset),
      bottom_(bottomInset) {
    setFixedWidth(int(std::lround(width)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (content_) {
        // Reparenting makes this body the owner and also hides the widget, so show() has to come
        // after it.
        content_->setParent(this);
        content_->installEventFilter(this);
        content_->show();
    }
    placeContent();
}

double AccordionBody::contentHeight() const {
    if (!content_)
        return 0;
    // Measured at the width left between the side insets: 240 wide with insets of 12 gives 216.
    const int w = int(std::lround(width_ - 2 * h_));
    if (content_->hasHeightForWidth())
        return content_->heightForWidth(w);
    // A content without a layout has no size hint: its fixed or minimum height stands in.
    return content_->sizeHint()
        .expandedTo(content_->minimumSize())
        .boundedTo(content_->maximumSize())
        .height();
}

QSize AccordionBody::sizeHint() const {
    const double natural = contentHeight() + top_ + bottom_;
    return {int(std::lround(width_)), int(std::lround(limited_ ? limit_ : natural))};
}

void AccordionBody::placeContent() {
    if (!content_)
        return;
    // Uses the full content height even while a limit makes the body shorter.
    content_->setGeometry(int(std::lround(h_)), int(std::lround(top_)),
                          int(std::lround(width_ - 2 * h_)), int(std::lround(contentHeight())));
}

void AccordionBody::setLimit(double h) {
    limited_ = true;
    limit_ = std::max(0.0, h);
    setFixedHeight(int(std::lround(limit_)));
    updateGeometry();
}

void AccordionBody::releaseLimit() {
    // Must be cleared before sizeHint() is called, which would otherwise return the old limit.
    limited_ = false;
    limit_ = 0;
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

bool AccordionBody::animating() const {
    return anim_ && anim_->state() == QAbstractAnimation::Running;
}

void AccordionBody::setExpanded(bool expanded, bool animated) {
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    if (anim_) {
        anim_->stop();
        anim_->deleteLater();
    }
    if (!animated) {
        if (expanded)
            releaseLimit();
        else
            setLimit(0);
        return;
    }
    // Starts from the height on screen, so a fold reversed halfway continues from there: a
    // 120-high body caught at 70 grows from 70. Setting the limit before the first tick also stops
    // followContent() from jumping to the natural height.
    const double from = height();
    const double to = expanded ? contentHeight() + top_ + bottom_ : 0;
    setLimit(from);
    auto *anim = new QVariantAnimation(this);
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(durationMs);
    anim->setEasingCurve(kitMotion());
    connect(anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setLimit(v.toDouble()); });
    QPointer<AccordionBody> self(this);
    QPointer<QWidget> content = content_;
    connect(anim, &QVariantAnimation::finished, this, [self, content, expanded] {
        // Only a body still expanded, on screen and holding its content gets its content-driven
        // height back; anything else is repaired when it is shown again.
        if (self && expanded && self->expanded_ && self->isVisible() && content &&
            content->parent() == self)
            self->releaseLimit();
    });
    // The animation deletes itself when it stops. anim_ then becomes null by itself, which is why
    // it is tested before each use.
    anim_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void AccordionBody::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // A running animation still drives the limit, so it is left to finish.
    if (animating())
        return;
    if (expanded_ && limited_)
        releaseLimit();
    else if (!expanded_ && !limited_)
        setLimit(0);
}

void AccordionBody::followContent() {
    placeContent();
    // Under a limit the height stays put; a changed natural height is picked up by the next
    // releaseLimit().
    if (!limited_)
        setFixedHeight(sizeHint().height());
    updateGeometry();
}

bool AccordionBody::eventFilter(QObject *watched, QEvent *e) {
    // The content's own layout changed what it needs.
    if (watched == content_ && e->type() == QEvent::LayoutRequest)
        followContent();
    return QWidget::eventFilter(watched, e);
}

bool AccordionBody::event(QEvent *e) {
    // The content's size hint changed (it asks its parent, this body, to lay out again).
    if (e->type() == QEvent::LayoutRequest)
        followContent();
    return QWidget::event(e);
}

void AccordionBody::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    placeContent();
}

AccordionCardView::AccordionCardView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AccordionCardView::childEvent(QChildEvent *e) {
    QWidget::childEvent(e);
    // Covers the new child together with the descendants it already has.
    if (e->added())
        makeMouseTransparent(e->child());
}

} // namespace pictavo
