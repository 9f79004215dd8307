#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace pictavo {

// The buttons of a quick-access card: round ones on the thumbnail (close, pin) and flat ones in
// the bar below it. Each shows a symbol in soft white and lights up while the pointer is over it.
class QAPanelButton : public QAbstractButton {
public:
    // `symbol` is a platform symbol name drawn through the bundled icon set; `text` (a Japanese
    // source text) is the accessible description as written and, localised, the tool tip.
    QAPanelButton(bool circle, const QString &symbol, const QString &text, int tag,
                  QWidget *parent);

    const bool circle;
    int tag() const { return tag_; }
    bool hovered() const { return hovered_; }

    // The fill behind the symbol now: at rest, or lit while hovered.
    QColor background() const;
    static QColor restingBackground(bool circle);
    static QColor hoveredBackground(bool circle);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QPixmap symbol_;
    int tag_;
    bool hovered_ = false;
};

} // namespace pictavo
