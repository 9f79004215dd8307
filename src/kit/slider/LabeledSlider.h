#pragma once

#include "kit/slider/SliderCore.h"

#include "kit/controls/EditorButton.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace pictavo {

class IV2Slider;

// The value field of a slider row: number characters, "-" and "." only; Up and Down step the
// value; taking the focus shows the bare number, all selected.
class ValueField : public QLineEdit {
public:
    explicit ValueField(QWidget *parent = nullptr);
    std::function<void()> onBeginFocus;
    std::function<void(int)> onArrow; // +1 Up, −1 Down

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
};

// The keyframe diamond in front of a row's title: a check box for assistive technology.
class KeyframeDiamondButton : public EditorButton {
public:
    explicit KeyframeDiamondButton(QWidget *parent = nullptr);
    void setDiamond(bool filled, const QColor &color);
    bool keyed() const { return filled_; }
    void setOpacity(double opacity) {
        opacity_ = opacity;
        update();
    }
    double opacity() const { return opacity_; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintContent(QPainter &p) override;

private:
    bool filled_ = false;
    QColor color_;
    double opacity_ = 1;
};

// The inspector's row for one numeric parameter: title, value field with unit, thin slider and
// an optional keyframe diamond. It shows what its owner sets and reports drags, typing and arrow
// steps through the callbacks of its core (begin, change…, end), so one gesture is one undo step.
class LabeledSlider : public QWidget {
public:
    LabeledSlider(const QString &title, double lower, double upper, double width,
                  QWidget *parent = nullptr);

    // Configuration and callbacks (format through setFormat so the field re-renders).
    SliderCore &core() { return core_; }
    const SliderCore &core() const { return core_; }
    void setFormat(std::function<QString(double)> f);

    std::optional<QString> animKey;
    std::function<void(const QString &)> onKeyframeToggle;

    // The owner's write: no callback.
    void setValue(double v);
    double value() const { return core_.currentValue(); }
    // Enables slider and field (title and diamond keep their state).
    void setRowEnabled(bool enabled);
    bool isRowEnabled() const { return rowEnabled_; }
    void setDynamicMax(double m, bool clampValue);
    void updateKeyframeDiamond(bool visible, bool keyed, bool onHead, bool enabled);

    IV2Slider *slider() const { return slider_; }
    ValueField *field() const { return field_; }
    KeyframeDiamondButton *keyframeDiamond() const { return diamond_; }
    QLabel *titleLabel() const { return titleLabel_; }

private:
    void sync();

    SliderCore core_;
    IV2Slider *slider_;
    ValueField *field_;
    KeyframeDiamondButton *diamond_;
    QLabel *titleLabel_;
    bool rowEnabled_ = true;
};

} // namespace pictavo
