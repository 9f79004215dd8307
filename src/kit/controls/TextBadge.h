#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>

namespace pictavo {

// A small rounded badge holding one bold line of text, sized to it. It never takes the mouse
// unless it has a tool tip to show.
class TextBadge : public QWidget {
public:
    struct Style {
        QColor fill;
        QColor text;
        QFont font;
        double radius;
        QMarginsF insets;
        std::optional<QColor> border; // a one-point outline
    };
    TextBadge(const QString &text, const Style &style, QWidget *parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    Style style_;
};

} // namespace pictavo
