#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

namespace pictavo {

// A small colour well of an inspector row: a rounded swatch (grey diagonal when it has no
// colour). A click opens the application's colour picker on the well's colour; each colour the
// user makes there is shown and reported through `onChange`. setColor() is silent.
class InspectorColorWell : public QWidget {
public:
    InspectorColorWell(int width, int height, QWidget *parent = nullptr);

    std::function<void(const QColor &)> onChange;
    // Opens the picker instead of the shared colour panel (tests, other pickers).
    std::function<void(const QColor &current, std::function<void(const QColor &)> report)>
        openPicker;

    void setColor(const std::optional<QColor> &color);
    std::optional<QColor> color() const { return color_; }
    // What a click does.
    void open();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    std::optional<QColor> color_;
};

} // namespace pictavo
