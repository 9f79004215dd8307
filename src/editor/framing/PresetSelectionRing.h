#pragma once

#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QWidget>

namespace pictavo {

// The two-point ring over the selected preset card; it lets every press through to the card.
// Found on its card by type and name.
class PresetSelectionRing : public QWidget {
    Q_OBJECT

public:
    explicit PresetSelectionRing(QWidget *card) : QWidget(card) {
        setObjectName(QStringLiteral("presetSelectionRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(card->rect());
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(EditorTheme::selRing(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
    }
};

} // namespace pictavo
