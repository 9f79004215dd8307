/*
 * Lays a dimming cover with a spinner and text over a host widget and takes it away again. The
 * host's own child list is the only record of the cover: cover() reuses what of() finds there or
 * builds a new one, and remove() marks it so that of() passes over it from then on. An event
 * filter on the host keeps the cover's size in step.
 */
#include "kit/feedback/CanvasLoadingCover.h"

#include "kit/feedback/Spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pictavo {

CanvasLoadingCover *CanvasLoadingCover::of(QWidget *host) {
    if (!host)
        return nullptr;
    for (QObject *child : host->children())
        if (auto *cover = dynamic_cast<CanvasLoadingCover *>(child);
            cover && !cover->property("retired").toBool())
            return cover;
    return nullptr;
}

CanvasLoadingCover *CanvasLoadingCover::cover(QWidget *host, const QString &text) {
    if (!host)
        return nullptr;
    CanvasLoadingCover *c = of(host);
    if (!c)
        c = new CanvasLoadingCover(host);
    c->label_->setText(text);
    c->setAccessibleName(text);
    // Set on each call, because the filter only reports later resizes and a new cover has no size
    // from its host yet.
    c->setGeometry(host->rect());
    c->show();
    // Siblings created since the last call would otherwise lie on top of it.
    c->raise();
    return c;
}

void CanvasLoadingCover::remove(QWidget *host) {
    if (CanvasLoadingCover *c = of(host)) {
        // Gone at once for every look-up; deleted once the current event is over.
        c->setProperty("retired", true);
        c->hide();
        c->deleteLater();
    }
}

CanvasLoadingCover::CanvasLoadingCover(QWidget *host) : QWidget(host) {
    setObjectName(QStringLiteral("canvasLoadingCover"));
    // Mouse events the cover does not handle would otherwise travel up to the host.
    setAttribute(Qt::WA_NoMousePropagation);
    auto *column = new QVBoxLayout(this);
    // Equal stretches before and after the content, in the column and in the row, keep it centred.
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    spinner_ = new Spinner(this);
    row->addWidget(spinner_);
    row->addSpacing(8);
    label_ = new QLabel(this);
    QFont font = label_->font();
    font.setPointSizeF(12.5);
    label_->setFont(font);
    QPalette pal = label_->palette();
    QColor white(Qt::white);
    white.setAlphaF(0.85f);
    pal.setColor(QPalette::WindowText, white);
    label_->setPalette(pal);
    row->addWidget(label_);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    // A child gets no event of its own when its parent is resized. Qt drops the filter when the
    // cover is destroyed.
    host->installEventFilter(this);
}

QString CanvasLoadingCover::text() const {
    return label_->text();
}

bool CanvasLoadingCover::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget *>(watched)->rect());
    // The host still has to process its own events, the resize included.
    return false;
}

void CanvasLoadingCover::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The added 0.5 rounds the alpha: 114.75 becomes 115.25 and is cut to 115.
    p.fillRect(rect(), QColor(0, 0, 0, int(0.45 * 255 + 0.5)));
}

} // namespace pictavo
