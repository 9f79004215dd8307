#pragma once

#include "kit/color/stores/ColorText.h"

#include <QColor>
#include <QColorDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QLineEdit;
class QToolButton;

namespace pictavo {

// A compact colour control: the fixed swatches of the control palette (the current one ringed),
// the current colour, its hexadecimal text, an eyedropper and the system colour panel. Every
// choice shows the colour and calls `onPick`.
class ColorControl : public QWidget {
public:
    ColorControl(const QColor &initial, std::function<void(const QColor &)> onPick,
                 QWidget *parent = nullptr);

    // The colour text helpers every colour control shares.
    static QString hex(const QColor &color) { return ColorText::hex(color); }
    static QColor color(const QString &text) { return ColorText::color(text); }

    QColor currentColor() const { return color_; }
    void refresh();

    void swatchClicked(int tag);
    void hexCommitted();
    void dropperClicked();
    void wheelClicked();
    void panelChanged(const QColor &color);

    const std::vector<QToolButton *> &swatchButtons() const { return swatchButtons_; }
    QLineEdit *hexField() const { return hexField_; }
    QWidget *currentBox() const { return currentBox_; }
    QColorDialog *panel() const { return panel_; }

private:
    void choose(const QColor &color);

    std::function<void(const QColor &)> onPick_;
    QColor color_;
    std::vector<QToolButton *> swatchButtons_;
    QWidget *currentBox_;
    QLineEdit *hexField_;
    QPointer<QColorDialog> panel_;
};

} // namespace pictavo
