#pragma once

#include <QWidget>

class QVariantAnimation;

namespace pictavo {

// The turning arrow of an accordion header: pointing right when closed, down when open. Setting
// the state animates the turn unless asked not to.
class AccordionChevron : public QWidget {
public:
    explicit AccordionChevron(QWidget *parent = nullptr);

    bool isOpen() const { return open_; }
    void setOpen(bool open, bool animated = true);
    // Degrees the arrow is turned clockwise on screen (0 closed, 90 open).
    double rotation() const { return rotation_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool open_ = false;
    double rotation_ = 0;
    QVariantAnimation *turn_ = nullptr;
};

// A small static chevron pointing down, in the top part of its square (colour well rows).
class ChevronView : public QWidget {
public:
    explicit ChevronView(QWidget *parent = nullptr);
    QColor strokeColor;

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace pictavo
