#pragma once

#include <QWidget>
#include <functional>

namespace pictavo {

class InspectorTabBar;
class TabPanelContainer;

// The fill-kind chooser of the framing and object inspectors: art, solid colour, gradient and
// image tabs over their panels. A tab change goes first to the panels, then to the owner.
class FramingFillTabs : public QWidget {
public:
    FramingFillTabs(QWidget *art, QWidget *solid, QWidget *gradient, QWidget *image, int width,
                    QWidget *footer, std::function<void(int)> onSelect, QWidget *parent = nullptr);

    // Shows tab i without calling back.
    void select(int index);

    InspectorTabBar *tabBar() const { return tabBar_; }
    TabPanelContainer *container() const { return container_; }

private:
    InspectorTabBar *tabBar_;
    TabPanelContainer *container_;
};

} // namespace pictavo
