#pragma once

#include <QLabel>

namespace pictavo {

// A one-line label of the notch tab that shortens its text with "…" (in the middle for paths
// and file names, at the end for the meta line) to the room the layout gives it, instead of
// asking for more and pushing its neighbours out of the card. The whole text stays as tool tip.
class NotchElidedLabel : public QLabel {
public:
    explicit NotchElidedLabel(Qt::TextElideMode mode, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    Qt::TextElideMode mode_;
    QString full_;
};

} // namespace pictavo
