#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

namespace pictavo {

// One tile of the capture HUD: a symbol, a title and, when a shortcut row is reserved, the
// tile's global shortcut; or the stop tile of a running recording (a red square over the
// elapsed time). Hover and press highlight it; a press released inside runs `onClick` once.
class HUDTile : public QWidget {
public:
    HUDTile(const QRectF &frame, const QString &title, const std::optional<QString> &symbol,
            const std::optional<QString> &shortcut, double scale, bool shortcutRow,
            QWidget *parent);
    // The stop tile: "00:00" under a red square.
    static HUDTile *makeStopTile(const QRectF &frame, double scale, QWidget *parent);

    std::function<void()> onClick;
    QLabel *label() const { return label_; }
    QLabel *shortcutLabel() const { return shortcutLabel_; }
    double fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    HUDTile(const QRectF &frame, double scale, QWidget *parent);
    void setFill(double alpha);

    double scale_;
    QLabel *label_ = nullptr;
    QLabel *shortcutLabel_ = nullptr;
    double fill_ = 0;
    bool pressed_ = false;
};

} // namespace pictavo
