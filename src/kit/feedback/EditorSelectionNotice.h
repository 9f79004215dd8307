#pragma once

#include <QWidget>
#include <vector>

class QLabel;

namespace pictavo {

struct Annotation;

// The inspector's strip that explains what it shows while several annotations are selected,
// and counts the locked ones and those hidden on the timeline. Hidden while it has nothing to
// say.
class EditorSelectionNotice : public QWidget {
public:
    explicit EditorSelectionNotice(int width, QWidget *parent = nullptr);

    using QWidget::update;
    // The selected annotations, in document order.
    void update(const std::vector<const Annotation *> &selection);

    QString message() const { return message_; }
    QLabel *headingLabel() const { return heading_; }
    QLabel *detailLabel() const { return detail_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *heading_;
    QLabel *detail_;
    QString message_;
};

} // namespace pictavo
