#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <vector>

namespace pictavo {

// A rounded 40-point strip of text or icon segments with a diamond under it that points at the
// selected segment and slides when the selection changes. A click on another segment selects
// it and reports it; select() from the owner is silent.
class BubbleTabPanel : public QWidget {
public:
    explicit BubbleTabPanel(QWidget *parent = nullptr);

    std::function<void(int)> onSelect;

    // Always rebuilds.
    void setSegments(const QStringList &titles, const QStringList &tooltips);
    // Rebuilds only when the count changes or a segment is not an icon segment.
    void setSegments(const std::vector<QPixmap> &images, const QStringList &tooltips);
    void select(int index, bool animated);

    int selectedIndex() const { return selected_; }
    int segmentCount() const { return int(cells_.size()); }
    // A segment's title and tooltip as shown (localised); empty for an index out of range.
    QString segmentTitle(int index) const {
        return inRange(index) ? cells_[std::size_t(index)].title : QString();
    }
    QString segmentToolTip(int index) const {
        return inRange(index) ? cells_[std::size_t(index)].tooltip : QString();
    }
    QRectF cellFrame(int index) const;
    // The arrow's centre x as drawn now (it may be sliding).
    double arrowX() const { return arrowX_; }
    double arrowTargetX() const;

    QSize sizeHint() const override { return {244, 48}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *) override;

private:
    struct Cell {
        QString title;
        QPixmap icon;
        bool isIcon = false;
        QString tooltip;
    };
    void rebuilt();
    void moveArrow(bool animated);
    int cellAt(QPointF p) const;
    bool inRange(int index) const { return index >= 0 && index < segmentCount(); }

    std::vector<Cell> cells_;
    int selected_ = 0;
    double arrowX_ = 0;
    QVariantAnimation arrowAnim_;
};

} // namespace pictavo
