#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <vector>

namespace pictavo {

// Stacks alternative panels in one place, shows one and sizes itself to it (with an optional
// footer `footerGap` below). The first switch is immediate; later ones, while in a shown window,
// animate the height over 0.18 s. Every switch posts "PVTabPanelHeightChanged" with this
// container's address as "object".
class TabPanelContainer : public QWidget {
public:
    static constexpr const char *heightChanged = "PVTabPanelHeightChanged";

    TabPanelContainer(std::vector<QWidget *> panels, int width, QWidget *footer = nullptr,
                      double footerGap = 0, QWidget *parent = nullptr);

    void show(int index);
    int shownIndex() const { return shownIdx_; }
    // The height the container ends at for the shown panel.
    int targetHeight() const;
    bool isAnimating() const { return anim_.state() == QAbstractAnimation::Running; }

    using QWidget::show;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    std::vector<QWidget *> panels_;
    QWidget *footer_;
    double footerGap_;
    int shownIdx_ = -1;
    bool didInitialShow_ = false;
    QVariantAnimation anim_;
};

} // namespace pictavo
