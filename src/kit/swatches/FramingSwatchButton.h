#pragma once

#include <QAbstractButton>
#include <QImage>
#include <functional>

class QPainter;

namespace pictavo {

// A borderless swatch of the framing inspector's grids (meshes, pictures, the add buttons): its
// drawing fills the rounded face, a ring marks the current choice. A press reports its click
// count, so a double click reports 1 and then 2.
class FramingSwatchButton : public QAbstractButton {
    Q_OBJECT

public:
    using Draw = std::function<void(QPainter &, const QRectF &)>;
    FramingSwatchButton(QSizeF size, double radius, Draw draw, QWidget *parent = nullptr);

    std::function<void(int clickCount)> onPress;
    long long tag = 0;
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    // A picture shown filling the face (the desktop thumbnail arrives later).
    void setImage(const QImage &image);
    const QImage &image() const { return image_; }
    QSize sizeHint() const override { return size_; }

    // The dashed add cell: a rounded dashed outline and a plus of the given arm.
    static Draw dashedPlus(double radius, double arm);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QSize size_;
    double radius_;
    Draw draw_;
    QImage image_;
    bool current_ = false;
};

} // namespace pictavo
