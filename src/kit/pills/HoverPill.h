#pragma once

#include <QWidget>

namespace pictavo {

// The rounded tile behind one tool button of the tool strip: white at 92 % for the active tool,
// at 18 % while hovered, clear otherwise.
class HoverPill : public QWidget {
public:
    explicit HoverPill(QWidget *parent = nullptr);

    bool isActive() const { return active_; }
    void setActive(bool active);
    bool hovering() const { return hovering_; }
    QColor fillColor() const;

protected:
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    bool active_ = false;
    bool hovering_ = false;
};

} // namespace pictavo
