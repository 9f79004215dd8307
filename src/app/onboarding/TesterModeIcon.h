#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

namespace pictavo {

class TesterMode;

// The application icon in the settings window's sidebar. Eight taps in a row, each at most
// 2 s after the one before, switch tester mode; a red ring shows while it is on.
class TesterModeIcon : public QWidget {
public:
    using Clock = std::function<double()>; // seconds, monotonic

    TesterModeIcon(double size, TesterMode &tester, QWidget *parent = nullptr, Clock clock = {});
    ~TesterModeIcon() override;

    void tap();
    int clicks() const { return clicks_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    double size_;
    TesterMode &tester_;
    Clock clock_;
    int clicks_ = 0;
    double lastClick_ = -1e300;
    int observer_ = 0;
};

} // namespace pictavo
