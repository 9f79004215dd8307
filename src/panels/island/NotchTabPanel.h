#pragma once

#include <QWidget>

namespace pictavo {

// The window of the notch tab: frameless, above other windows, on every desktop, transparent
// around its card. It takes the keyboard when shown (so Escape reaches the program) and reports
// losing it, its own deactivation, through `deactivated`.
class NotchTabPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *title = "Pictavo notch tab";

    NotchTabPanel();

signals:
    void deactivated();

protected:
    bool event(QEvent *event) override;
};

} // namespace pictavo
