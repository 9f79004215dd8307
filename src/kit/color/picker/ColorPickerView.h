#pragma once

#include "kit/color/picker/Hsv.h"
#include "kit/color/stores/Rgb.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QToolButton;
class QHBoxLayout;

namespace pictavo {

class HSBWheelView;
class BrightnessBar;
class CurrentColorSwatch;
class ColorWellView;

// The content of every colour picker: hue wheel, brightness bar, decimal R, G, B and hexadecimal
// fields, an eyedropper, the current colour (drag it into one of nine quick wells) and the button
// that saves the colour as a preset or overwrites the preset being edited. The colour lives in
// the wheel's hue, saturation and brightness; every colour the view reports is opaque. Each
// change the user makes is reported at once through `onChange`; `setColor` never reports.
class ColorPickerView : public QWidget {
public:
    static constexpr double contentW = 288;

    explicit ColorPickerView(QWidget *parent = nullptr);

    std::function<void(const QColor &)> onChange;
    // The preset the save button overwrites; none adds a preset.
    std::optional<long long> editingIndex;

    void setColor(const QColor &color);
    void setRgb(const Rgb &rgb);
    QColor color() const;
    Rgb rgb() const;
    Hsv hsv() const;

    // Re-reads the wells from the store.
    void refreshWells();
    // Starts the screen eyedropper; a picked pixel becomes the colour and is reported.
    void eyedropper();
    // Adds the colour as a preset, or overwrites `editingIndex`.
    void saveFav();

    HSBWheelView *wheel() const { return wheel_; }
    BrightnessBar *briBar() const { return briBar_; }
    QLineEdit *rField() const { return rF_; }
    QLineEdit *gField() const { return gF_; }
    QLineEdit *bField() const { return bF_; }
    QLineEdit *hexField() const { return hexF_; }
    CurrentColorSwatch *preview() const { return preview_; }
    const std::vector<ColorWellView *> &wells() const { return wells_; }
    QPushButton *saveBtn() const { return saveBtn_; }
    QToolButton *eyedropperButton() const { return dropperBtn_; }

private:
    void build();
    void rebuildWells();
    void refreshAll();
    void wheelOrBriChanged();
    void textChanged(QLineEdit *field);
    void report();

    HSBWheelView *wheel_;
    BrightnessBar *briBar_;
    QLineEdit *rF_;
    QLineEdit *gF_;
    QLineEdit *bF_;
    QLineEdit *hexF_;
    CurrentColorSwatch *preview_;
    QHBoxLayout *favRow_;
    std::vector<ColorWellView *> wells_;
    QPushButton *saveBtn_;
    QToolButton *dropperBtn_;
    bool syncing_ = false;
    // The field the user is typing in (from the first keystroke until Return or focus loss).
    QLineEdit *typingIn_ = nullptr;
};

} // namespace pictavo
