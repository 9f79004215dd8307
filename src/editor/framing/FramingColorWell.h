#pragma once

#include <QColor>
#include <QToolButton>
#include <functional>

namespace pictavo {

// A small colour well of the framing inspector (the shadow colour, the halftone's dot and ground):
// a rounded swatch of the current colour; a click asks the owner for a colour (`onOpen`), and
// `choose` shows the colour and reports it.
class FramingColorWell : public QToolButton {
public:
    FramingColorWell(const QColor &initial, QSize size, QWidget *parent = nullptr);
    std::function<void()> onOpen;
    std::function<void(const QColor &)> onPick;
    QColor color() const { return color_; }
    // Shows the colour without calling back.
    void setColor(const QColor &color);
    // Shows the colour and calls onPick.
    void choose(const QColor &color);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor color_;
};

} // namespace pictavo
