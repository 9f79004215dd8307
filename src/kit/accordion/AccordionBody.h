#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace pictavo {

// A folding container: expanded, its content decides its height (a later change of the content
// resizes it with no further call); collapsed, it is zero high with the content clipped in place.
// An animated change runs a height limit over 0.22 s with the kit's shared timing curve, then
// hands the height back to the content. Shown again after an animation was cut short, it takes
// the state that matches `expanded`.
class AccordionBody : public QWidget {
public:
    AccordionBody(QWidget *content, double width, double topInset, double hInset,
                  double bottomInset, QWidget *parent = nullptr);

    QWidget *content() const { return content_; }
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded, bool animated);

    // The height limit in force (collapsed or animating), or none while the content governs.
    bool heightLimited() const { return limited_; }
    double heightLimit() const { return limit_; }
    bool animating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {width(), 0}; }

    static constexpr int durationMs = 220;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    double contentHeight() const;
    void placeContent();
    void setLimit(double h);
    void followContent();
    void releaseLimit();

    QPointer<QWidget> content_;
    double width_, top_, h_, bottom_;
    bool expanded_ = true;
    bool limited_ = false;
    double limit_ = 0;
    QPointer<QVariantAnimation> anim_;
};

// A card behind an accordion that never takes a click: everything inside lets the mouse through.
class AccordionCardView : public QWidget {
public:
    explicit AccordionCardView(QWidget *parent = nullptr);

protected:
    void childEvent(QChildEvent *e) override;
};

class AccordionHeaderView;

// One header, its bodies and the card behind them, shown, hidden, opened and closed as one.
struct AccordionGroup {
    QPointer<AccordionHeaderView> header;
    std::vector<QPointer<AccordionBody>> bodies;
    QPointer<QWidget> card;
};

} // namespace pictavo
