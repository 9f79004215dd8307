#pragma once

#include "kit/controls/EditorButton.h"

#include <QColor>
#include <QFont>

namespace pictavo {

// The session button of the terminal pane's header: one line of text in its own font and colour,
// cut in the middle when it does not fit. It gives way first when the header is narrow.
class PaneSessionButton : public EditorButton {
public:
    explicit PaneSessionButton(QWidget *parent = nullptr);

    void setLook(const QString &text, const QFont &font, const QColor &color);
    const QColor &textColor() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &p) override;

private:
    QFont font_;
    QColor color_;
};

} // namespace pictavo
