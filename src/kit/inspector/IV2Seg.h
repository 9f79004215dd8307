#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace pictavo {

// The inspector's segmented control, drawn entirely here: rounded segments with 2-point gaps, a
// hover highlight, and a keyboard focus that walks the enabled segments (no wrap) with a ring
// around the focused one. The owner configures it like a segmented control (count, labels or
// images, per-segment enablement, tracking mode, action) and hears only through the action.
class IV2Seg : public QWidget {
public:
    // Raw values as the automation report writes them.
    enum class Tracking { selectOne = 0, selectAny = 1, momentary = 2 };

    explicit IV2Seg(QWidget *parent = nullptr);

    // The last click: "p=12,8 bounds=180x28 segs=3 mode=0 hit=1 action=pick", or "disabled".
    static QString &debugLast();

    void setSegmentCount(int n);
    int segmentCount() const { return int(segments_.size()); }
    void setLabel(const QString &label, int segment);
    QString label(int segment) const;
    // A template image is drawn tinted with the text colour of the segment's state.
    void setImage(const QIcon &image, int segment, bool isTemplate = true);
    void setEnabled(bool enabled, int segment);
    bool isEnabled(int segment) const;
    using QWidget::isEnabled;
    using QWidget::setEnabled;
    void setSelected(bool selected, int segment); // the mark of select-any mode
    // The tooltip shown over one segment (already localised); empty: the control's own.
    void setSegmentToolTip(const QString &tip, int segment);
    QString segmentToolTip(int segment) const;
    bool isSelected(int segment) const;
    void setTrackingMode(Tracking mode) { tracking_ = mode; }
    Tracking trackingMode() const { return tracking_; }

    // The segment being activated in momentary mode during its action, else the selection.
    int selectedSegment() const;
    void setSelectedSegment(int segment);

    std::function<void()> onAction;
    QString actionName; // for the click record; "nil" when empty

    int hoverIndex() const { return hover_; }
    int keyboardIndex() const { return keyboard_; }
    QRectF segmentRect(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 28}; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    struct Segment {
        QString label;
        QIcon image;
        bool isTemplate = true;
        bool enabled = true;
        bool marked = false;
        QString toolTip;
    };
    bool segmentEnabled(int i) const;
    void activateSegment(int i);
    int segmentAt(QPointF p) const;

    std::vector<Segment> segments_;
    Tracking tracking_ = Tracking::selectOne;
    int selected_ = -1;
    int hover_ = -1;
    int keyboard_ = -1;
    int momentaryPressed_ = -1;
};

} // namespace pictavo
