#pragma once

#include <QPushButton>
#include <functional>

namespace pictavo {

// The rounded, tinted button of the notch tab's bar and of its folder line: a symbol and a
// title, 30 points high. The record button turns into a red "stop" while a recording runs.
class NotchActionButton : public QPushButton {
public:
    static constexpr int fixedHeight = 30;
    // Room on either side of the symbol and title; when the bar is short of room, at least
    // the tight padding.
    static constexpr int padding = 10;
    static constexpr int tightPadding = 6;

    NotchActionButton(QString symbol, QString title, std::function<void()> tapped,
                      QWidget *parent = nullptr);

    void setRecording(bool recording);
    bool isRecording() const { return recording_; }
    // The whole title; squeezed, the button shortens it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle(const QString &symbol, const QString &title, const QColor &tint);

    std::function<void()> tapped_;
    QString baseSymbol_;
    QString baseTitle_;
    QColor tint_;
    bool recording_ = false;
};

// The red of a running recording.
QColor notchRecordingRed();

} // namespace pictavo
