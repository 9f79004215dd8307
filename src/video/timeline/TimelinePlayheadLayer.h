#pragma once

#include <QString>
#include <QWidget>

namespace pictavo {

// One of the playhead's three child widgets over the timeline: the line, the head marker (a
// pointer 10 points long, tip down) or the "mm:ss" label. Moving a child repaints only the
// strips it uncovers, so a playhead tick never repaints the whole timeline.
class TimelinePlayheadLayer : public QWidget {
public:
    enum class Kind { line, cap, label };
    TimelinePlayheadLayer(Kind kind, QWidget *parent);
    Kind kind() const { return kind_; }
    void setText(const QString &text);
    const QString &text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind kind_;
    QString text_;
};

} // namespace pictavo
