#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace pictavo {

// The window of one toast: the capsule with its shadow and label. Its size and the capsule's
// place inside it follow from the text, wrapped into lines where it would make the window wider
// than the width it is given.
class ToastPanel : public QWidget {
public:
    static constexpr double padX = 14, padY = 8; // label inside the capsule
    static constexpr double margin = 18;         // room for the shadow around the capsule
    static constexpr double bottomGap = 100;     // capsule bottom above the screen's bottom
    static constexpr double fontSize = 13;
    static constexpr double shadowBlur = 10, shadowOffset = 4;
    static constexpr int screenMargin = 12; // the window's least distance to the screen's sides

    // `maxWidth`: the widest the window may be (0: as wide as the text).
    explicit ToastPanel(const QString &text, int maxWidth = 0);

    QRectF capsuleRect() const;
    QSizeF labelSize() const { return labelSize_; }
    const QString &text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    QSizeF labelSize_;
    int labelFlags_ = 0;
    QImage shadow_;
};

} // namespace pictavo
