#pragma once

#include "kit/controls/EditorButton.h"
#include "kit/shell/EditorPanel.h"

#include <QPixmap>

namespace pictavo {

// One entry of the side-panel rail: the panel's symbol over its title, 52 × 58, marked while
// its panel is shown. Clicks anywhere on it (icon and title included) press the button.
class EditorRailButton : public EditorButton {
public:
    explicit EditorRailButton(EditorPanel panel, QWidget *parent = nullptr);

    EditorPanel panel() const { return panel_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    static constexpr double labelPixelSize = 9.5;
    static constexpr int labelOversample = 2; // the title's font is this many times its size
    // The panel's localised title.
    static QString title(EditorPanel panel);
    static QString symbolName(EditorPanel panel);
    static constexpr double iconPoints = 17;
    // Draws every panel's icon in the tints of an enabled button (selected or not) ahead, on the
    // calling thread (any thread): the rail's first paint finds them drawn.
    static void prepareIcons();

    QColor backgroundColor() const;
    QColor tintColor() const;
    // The title's font (drawn scaled down by `labelOversample`) and its line below the icon,
    // inside the 2-point insets.
    static QFont labelFont();
    QRectF labelRect(double lineHeight) const;

    void appearanceChanged() override;
    QSize sizeHint() const override { return {52, 58}; }

protected:
    void paintContent(QPainter &p) override;

private:
    EditorPanel panel_;
    bool selected_ = false;
};

} // namespace pictavo
