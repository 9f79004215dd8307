#pragma once

#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace pictavo {

// A compact segmented control: a rounded dark track split into equal labelled segments, one on
// a raised highlight. Mouse and arrow keys choose a segment; every user choice (even of the
// segment already chosen) is reported through onChange. Assignments never report. Accessibility
// clients see a radio group with one radio button per segment. Its palette is fixed and dark.
class DSSegmentedPill : public QWidget {
public:
    static constexpr double trackInset = 4;
    static constexpr double pillHeight = 34;

    explicit DSSegmentedPill(QWidget *parent = nullptr);

    const QStringList &labels() const { return labels_; }
    // Also sets the tool tip: the labels joined with " / ".
    void setLabels(const QStringList &labels);
    const QStringList &symbols() const { return symbols_; }
    void setSymbols(const QStringList &symbols);
    // Stored as given, without clamping (the highlight clamps when drawn).
    int selected() const { return selected_; }
    void setSelected(int index);
    std::function<void(int)> onChange;

    // Geometry shared by drawing, clicks and accessibility.
    QRectF contentRect() const;
    double segmentWidth() const;
    QRectF segmentRect(int index) const;
    // The segment on the highlight: the selection clamped to the segments.
    int highlightIndex() const;
    // Accessibility press of segment `index`: false when the pill or an ancestor is hidden.
    bool pressSegment(int index);

    QSize sizeHint() const override { return {200, int(pillHeight)}; }
    QSize minimumSizeHint() const override { return {0, int(pillHeight)}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void choose(int index);

    QStringList labels_;
    QStringList symbols_;
    int selected_ = 0;
};

} // namespace pictavo
