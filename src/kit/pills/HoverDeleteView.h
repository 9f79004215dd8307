#pragma once

#include <QWidget>

class QToolButton;

namespace pictavo {

// A container that shows its delete badge only while the pointer is over it. At most one badge
// in the application shows at a time: entering one view hides every other view's badge first.
class HoverDeleteView : public QWidget {
public:
    explicit HoverDeleteView(QWidget *parent = nullptr);
    ~HoverDeleteView() override;

    // The badge; the owner gives it its look (DeleteBadge::configure), place and action.
    QToolButton *deleteButton() const { return deleteButton_; }

    // Hides the badge of every live view (also when a list scrolls).
    static void hideAll();
    static int liveCount();

protected:
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QToolButton *deleteButton_;
};

} // namespace pictavo
