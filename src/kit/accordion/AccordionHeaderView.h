#pragma once

#include "kit/controls/EditorActionControl.h"

#include <functional>

class QHBoxLayout;
class QLabel;

namespace pictavo {

class AccordionChevron;

// The clickable header of a folding section: chevron, title, a summary at the right (at most
// 42 % of the width, cut at its tail) and room for colour dots. It only asks to toggle; the owner
// keeps the open state and marks header and chevron.
class AccordionHeaderView : public EditorActionControl {
public:
    AccordionHeaderView(const QString &title, double width, double hPadding,
                        QWidget *parent = nullptr);

    QString title() const { return title_; }
    QLabel *titleLabel() const { return titleLabel_; }
    QLabel *summaryLabel() const { return summaryLabel_; }
    AccordionChevron *chevron() const { return chevron_; }
    QWidget *dotsStack() const { return dots_; }
    // Sets the summary (shown cut at its tail when too wide); empty hides it.
    void setSummary(const QString &summary);
    QString summary() const { return summary_; }

    std::function<void()> onToggle;
    bool isOpen() const { return open_; }
    void setOpen(bool open);

    void activate() override;
    void appearanceChanged() override;

protected:
    void paintContent(QPainter &p) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void refitSummary();

    QString title_;
    QString summary_;
    double width_;
    QLabel *titleLabel_;
    QLabel *summaryLabel_;
    AccordionChevron *chevron_;
    QWidget *dots_;
    bool open_ = false;
};

} // namespace pictavo
