/*
 * Keeps the whole text apart from the shortened one that QLabel displays, and shortens it afresh
 * from the whole on each new text and each resize, so that a label made wider shows more again.
 */
#include "panels/island/NotchElidedLabel.h"

namespace pictavo {

NotchElidedLabel::NotchElidedLabel(Qt::TextElideMode mode, QWidget *parent)
    : QLabel(parent), mode_(mode) {
    setMinimumWidth(0);
    // Ignored lets the layout set the width regardless of the text's length.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void NotchElidedLabel::setFullText(const QString &text) {
    full_ = text;
    setToolTip(text);
    elide();
    updateGeometry();
}

QSize NotchElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

QSize NotchElidedLabel::sizeHint() const {
    // Measured from the whole text, since QLabel may hold a shortened one.
    return {fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height()};
}

void NotchElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

void NotchElidedLabel::elide() {
    QLabel::setText(fontMetrics().elidedText(full_, mode_, std::max(0, width())));
}

} // namespace pictavo
