#pragma once

#include <QColor>
#include <QWidget>

namespace pictavo {

// A view filled with one colour, with optional one-point hairlines along its top and bottom
// edges (bars of the editor window).
class FillView : public QWidget {
public:
    explicit FillView(QWidget *parent = nullptr) : QWidget(parent) {}
    QColor fill = Qt::transparent;
    bool bottomHair = false;
    bool topHair = false;

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace pictavo
