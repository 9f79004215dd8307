#pragma once

#include <QWidget>
#include <functional>

namespace pictavo {

// A plain view that reports a press to a closure and takes it (the framing inspector's tile for
// adding a new preset). Without a closure a press is taken all the same.
class ClickThroughView : public QWidget {
public:
    explicit ClickThroughView(QWidget *parent = nullptr) : QWidget(parent) {}

    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace pictavo
