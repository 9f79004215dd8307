/*
 * Shows a view's vertical scroller at full opacity on each scroll and fades it out after a pause.
 * watch connects both scroll bars to bump, which makes the scroller opaque, gives it a new serial
 * and schedules a delayed hide. That hide calls fadeOut only if its serial is still the latest.
 * Both maps are keyed by the scroller's address, and their entries go when the scroller is
 * destroyed.
 */
#include "editor/wiring/ScrollerFade.h"

#include "editor/state/EditorClock.h"
#include "kit/hosting/BlendScroller.h"

#include <QAbstractScrollArea>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace pictavo {

ScrollerFade::ScrollerFade(QObject *parent) : QObject(parent) {}

QScrollBar *ScrollerFade::verticalScroller(QAbstractScrollArea *area) {
    if (!area)
        return nullptr;
    // A floating bar is looked for among the direct children before the policy is tested, so an
    // area whose own bar is turned off can still have a scroller.
    for (QObject *child : area->children())
        if (auto *floating = qobject_cast<BlendScroller *>(child);
            floating && floating->orientation() == Qt::Vertical)
            return floating;
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return nullptr;
    return area->verticalScrollBar();
}

double ScrollerFade::opacity(const QScrollBar *scroller) {
    const auto *effect =
        scroller ? qobject_cast<const QGraphicsOpacityEffect *>(scroller->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

void ScrollerFade::setOpacity(QScrollBar *scroller, double value) {
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(scroller->graphicsEffect());
    if (!effect) {
        // setGraphicsEffect hands the effect to the scroller and deletes an effect of another kind
        // that was installed before.
        effect = new QGraphicsOpacityEffect(scroller);
        scroller->setGraphicsEffect(effect);
    }
    effect->setOpacity(value);
}

void ScrollerFade::watch(QAbstractScrollArea *area, std::function<void()> scrolled) {
    if (!area)
        return;
    if (QScrollBar *scroller = verticalScroller(area))
        setOpacity(scroller, 0);
    const QPointer<QAbstractScrollArea> guard(area);
    const auto onScroll = [this, guard, scrolled] {
        if (!guard)
            return;
        if (scrolled)
            scrolled();
        // bump accepts null, which covers a callback that has just destroyed the area.
        bump(guard);
    };
    // The view's own bars carry the scroll position even when floating bars are drawn instead.
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, onScroll);
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, onScroll);
}

QPropertyAnimation *ScrollerFade::fadeOf(const QScrollBar *scroller) const {
    const auto it = fades_.find(scroller);
    return it == fades_.end() ? nullptr : it->second.data();
}

void ScrollerFade::bump(QAbstractScrollArea *area) {
    QScrollBar *scroller = verticalScroller(area);
    if (!scroller)
        return;
    // The fade has to stop before the opacity is set, or its next tick would overwrite the 1.
    // Stopping also schedules the animation's deletion, after which the QPointer in fades_ reads
    // null.
    if (QPropertyAnimation *running = fadeOf(scroller))
        running->stop();
    setOpacity(scroller, 1);
    const quint64 serial = ++nextSerial_;
    // Connected only while the scroller has no serial, which gives one handler per scroller
    // instead of one per bump. Without the erase, a later scroller at the same address would
    // inherit the old entries.
    if (serials_.find(scroller) == serials_.end())
        connect(scroller, &QObject::destroyed, this, [this, scroller] {
            serials_.erase(scroller);
            fades_.erase(scroller);
        });
    serials_[scroller] = serial;
    const QPointer<ScrollerFade> self(this);
    const QPointer<QScrollBar> weak(scroller);
    EditorClock::after(hideDelay, scroller, [self, weak, serial] {
        if (!self || !weak)
            return;
        // With scrolls at 0 s and 0.3 s, the hide due at 0.5 s holds serial 1 but finds 2 and does
        // nothing; the one due at 0.8 s starts the fade.
        const auto it = self->serials_.find(weak.data());
        if (it != self->serials_.end() && it->second == serial)
            self->fadeOut(weak);
    });
}

void ScrollerFade::fadeOut(QScrollBar *scroller) {
    // Writing the current opacity back makes sure that an effect exists, since the animation needs
    // it as its target.
    setOpacity(scroller, opacity(scroller));
    auto *animation = new QPropertyAnimation(scroller->graphicsEffect(), "opacity", scroller);
    animation->setDuration(fadeMilliseconds);
    animation->setStartValue(opacity(scroller));
    animation->setEndValue(0.0);
    fades_[scroller] = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace pictavo
