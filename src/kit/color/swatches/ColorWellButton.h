#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <functional>
#include <utility>
#include <vector>

namespace pictavo {

// A compact button showing a colour dot; a click opens a popover of named colours (the current
// one ringed), and choosing one shows it and calls `onPick`.
class ColorWellButton : public QToolButton {
public:
    using Palette = std::vector<std::pair<QString, QColor>>;

    ColorWellButton(Palette colors, std::function<void(const QColor &)> onPick,
                    QWidget *parent = nullptr);

    // Shows the colour without calling back.
    void setColor(const QColor &color);
    QColor currentColor() const { return currentColor_; }

    void togglePopover();
    void pickColor(int tag);
    // The open colour list, if any.
    QWidget *popover() const { return popover_; }

private:
    Palette palette_;
    std::function<void(const QColor &)> onPick_;
    QColor currentColor_;
    QPointer<QWidget> popover_;
};

} // namespace pictavo
