#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace pictavo {

// The window of one toast: the capsule with its shadow and label. Its size and the capsule's
// place inside it follow from the text.
class ToastPanel : public QWidget {
public:
    static constexpr double padX = 14, padY = 8; // label inside the capsule
    static constexpr double margin = 18;         // room for the shadow around the capsule
    static constexpr double bottomGap = 100;     // capsule bottom above the screen's bottom
    static constexpr double fontSize = 13;
    static constexpr double shadowBlur = 10, shadowOffset = 4;

    explicit ToastPanel(const QString &text);

    QRectF capsuleRect() const;
    QSizeF labelSize() const { return labelSize_; }
    const QString &text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    QSizeF labelSize_;
    QImage shadow_;
};

} // namespace pictavo
