#pragma once

#include <QWidget>
#include <functional>

namespace pictavo {

// A plain clickable pill: a press calls `onClick`; the pointer shows a pointing hand over it.
class WellPillView : public QWidget {
public:
    explicit WellPillView(QWidget *parent = nullptr);
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *) override;
};

} // namespace pictavo
