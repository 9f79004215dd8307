#pragma once

#include "editor/video/KeyframeBarModel.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace pictavo {

// The inspector's keyframe strip in video mode: previous-key arrow, the counter and playhead
// time ("◆ 2 / 3  01:15.3"), next-key arrow and the add button. Its owner decides when it shows
// and what it reads; it only draws and reports clicks.
class KeyframeBar : public QWidget {
public:
    explicit KeyframeBar(QWidget *parent = nullptr);

    std::function<void()> onPrevious, onNext, onAdd;

    // The counter, the time and the arrows for a shown annotation's key times at playhead `t`.
    // What is shown already is not written again: playback calls this every frame, and an
    // unchanged bar is neither laid out nor painted.
    void showKeys(const std::vector<double> &times, double t);
    void setAddEnabled(bool enabled);
    // The label's text without its styling: "◆ 2 / 3  01:15.3".
    const QString &statusText() const { return status_; }

    QPushButton *previousButton() const { return prev_; }
    QPushButton *nextButton() const { return next_; }
    QPushButton *addButton() const { return add_; }
    QLabel *statusLabel() const { return label_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPushButton *prev_, *next_, *add_;
    QLabel *label_;
    QString status_;
    std::optional<KeyframeBarModel::Status> shown_;
    std::optional<bool> addEnabled_;
};

} // namespace pictavo
