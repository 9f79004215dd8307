#pragma once

#include <QWidget>
#include <nlohmann/json.hpp>
#include <vector>

class QAbstractButton;
class QMenu;
class QScrollArea;

namespace pictavo {

class EditorButton;

// The header's row of tool buttons, 40 high. The row sits centred while it fits; when the
// strip is narrower than the row plus 12 it scrolls sideways without scrollers and a 32-point
// overflow button offers every visible tool in a menu.
class EditorToolStrip : public QWidget {
public:
    EditorToolStrip(QWidget *row, std::vector<QAbstractButton *> buttons,
                    QWidget *parent = nullptr);

    EditorButton *overflowButton() const { return overflow_; }
    double overflowWidth() const { return overflowWidth_; }
    QWidget *row() const { return row_; }
    QScrollArea *scrollArea() const { return scroll_; }

    // A new menu of the visible tools in button order (the caller owns it): titled by tool tip
    // (else text), enabled as the button is; choosing an item clicks its button.
    QMenu *menuForTools();
    void showTools();

    // The strip's geometry for diagnostics: "stripFrame", "rowFrameInStrip", "scrollInsetsTop",
    // "autoInsets", "clipBoundsY".
    nlohmann::json debugLayout() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutStrip();

    QWidget *row_;
    std::vector<QAbstractButton *> buttons_;
    QScrollArea *scroll_;
    QWidget *document_;
    EditorButton *overflow_;
    double overflowWidth_ = 0;
};

} // namespace pictavo
