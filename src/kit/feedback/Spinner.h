#pragma once

#include <QTimer>
#include <QWidget>

namespace pictavo {

// A small spinning progress indicator (16 points), running while shown.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace pictavo
