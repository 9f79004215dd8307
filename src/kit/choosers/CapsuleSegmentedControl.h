#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

namespace pictavo {

// A thin capsule of icon segments: a translucent fill marks the selected one, hairline
// separators divide the others. A click on another segment selects it and reports it; select()
// from the owner is silent. Clicks are ignored while disabled or while the width is 0.
class CapsuleSegmentedControl : public QWidget {
public:
    // Colours of one look: the outline, selected fill and separators share `overlay`.
    struct Palette {
        QColor overlay;
        QColor selectedIcon;
        QColor otherIcon;
    };
    // The editor's look: white at 5.2 %, icons white at 85 % and 55 %.
    static Palette editorPalette();

    CapsuleSegmentedControl(std::vector<QPixmap> images, const QStringList &tooltips, int width,
                            int height, std::optional<double> cornerRadius,
                            QWidget *parent = nullptr);

    std::function<void(int)> onSelect;

    int selectedIndex() const { return selected_; }
    int segmentCount() const { return count_; }
    void select(int index);

    void setPalette(const Palette &palette);
    void setEnabledForClicks(bool enabled) { clicksEnabled_ = enabled; }
    bool clicksEnabled() const { return clicksEnabled_; }

    // Boundaries that currently draw a separator (for tests and diagnostics).
    std::vector<int> separatorBoundaries() const;
    // The segment's tooltip, empty when it has none.
    QString segmentToolTip(int index) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    bool event(QEvent *) override;

private:
    std::vector<QPixmap> images_;
    QStringList tooltips_;
    int count_;
    int selected_ = 0;
    std::optional<double> cornerRadius_;
    Palette palette_;
    bool clicksEnabled_ = true;
};

} // namespace pictavo
