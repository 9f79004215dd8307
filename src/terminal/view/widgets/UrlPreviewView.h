#pragma once

#include <QString>
#include <QWidget>

namespace pictavo::term {

// The target of the link under the pointer while the link modifier is held, in a small label at
// the terminal's bottom-left corner (as a browser shows a link before it is clicked). Long
// targets are shortened in the middle to fit the terminal's width. Clicks pass through.
class UrlPreviewView : public QWidget {
public:
    static constexpr int margin = 4;
    static constexpr int padding = 6;

    explicit UrlPreviewView(QWidget *parent);

    // Shows `target` placed in a parent `area` wide and high.
    void showTarget(const QString &target, QSize area);
    QString target() const { return target_; }
    // The text drawn: the target, elided to the width available.
    QString shownText() const { return shown_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString target_;
    QString shown_;
};

} // namespace pictavo::term
