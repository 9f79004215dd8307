#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

namespace pictavo {

// One of the picker's nine quick wells. A filled well applies its colour on click, drags it out,
// and empties on right-click; any well takes a dropped colour. An empty well ignores clicks.
class ColorWellView : public QWidget {
public:
    explicit ColorWellView(int index, QWidget *parent = nullptr);

    int index() const { return index_; }
    std::optional<QColor> color;
    std::function<void(const QColor &)> onApply;
    std::function<void(int, const QColor &)> onDrop;
    std::function<void(int)> onClear;

    QSize sizeHint() const override { return {24, 22}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void dragEnterEvent(QDragEnterEvent *) override;
    void dropEvent(QDropEvent *) override;

private:
    int index_;
    QPointF down_;
    bool dragged_ = false;
};

} // namespace pictavo
