#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <vector>

class QHBoxLayout;

namespace pictavo {

// A strip of text tabs, 32 high, its cells sharing the width equally or in proportion to their
// content. A click selects and reports (again for the selected tab); select() is silent; hiding
// the selected tab moves the selection to the first visible one and reports it.
class InspectorTabBar : public QWidget {
    Q_OBJECT

public:
    class Cell;

    InspectorTabBar(const QStringList &titles, int width, bool proportional,
                    QWidget *parent = nullptr);

    std::function<void(int)> onSelect;
    int selected() const { return selected_; }
    void select(int index);
    void setButtonHidden(int index, bool hidden);
    void setDots(int index, const std::vector<QColor> &colors);

    const std::vector<Cell *> &cells() const { return cells_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refreshAll();
    void relayout();

    std::vector<Cell *> cells_;
    bool proportional_;
    int selected_ = 0;
};

class InspectorTabBar::Cell : public QWidget {
public:
    explicit Cell(const QString &title, QWidget *parent = nullptr);

    QString title() const { return title_; }
    bool on = false;
    std::function<void()> onClick;
    void refresh() { update(); }
    void setDots(const std::vector<QColor> &colors);
    int dotCount() const { return int(dots_.size()); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    QString title_;
    std::vector<QColor> dots_;
};

} // namespace pictavo
