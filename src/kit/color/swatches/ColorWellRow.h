#pragma once

#include "kit/controls/EditorActionControl.h"

#include <QColor>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace pictavo {

class SwatchDot;

// A full-width inspector row for one colour: title, and a pill with a round swatch (a colour or a
// diagonal gradient), a mode text ("単色" and the like) and a chevron. A click anywhere on the row
// asks the owner to open its chooser (`onOpen`); the owner pushes what the row shows through
// `update` and marks the row active while its chooser is open.
class ColorWellRow : public EditorActionControl {
public:
    ColorWellRow(const QString &label, double width, QWidget *parent = nullptr);

    std::function<void()> onOpen;

    void setLabel(const QString &label);
    // A gradient of two or more colours shows as the gradient; otherwise the colour (grey when
    // there is none).
    using QWidget::update;
    void update(const QString &mode, const std::optional<QColor> &color,
                const std::optional<std::vector<QColor>> &gradient);
    void setActive(bool active);
    bool isActive() const { return isActive_; }

    QString titleText() const;
    QString modeText() const;
    SwatchDot *swatch() const { return swatch_; }
    QColor backgroundColor() const { return background_; }
    double borderWidth() const { return borderWidth_; }

    void activate() override;
    void appearanceChanged() override;

protected:
    void paintContent(QPainter &p) override;

private:
    QLabel *titleLabel_;
    SwatchDot *swatch_;
    QLabel *modeLabel_;
    bool isActive_ = false;
    QColor background_;
    double borderWidth_ = 0;
};

// The round colour dot of a colour row: a fill, or a gradient running corner to corner.
class SwatchDot : public QWidget {
public:
    explicit SwatchDot(QWidget *parent = nullptr);
    void setFill(const QColor &color);
    void setGradient(const std::vector<QColor> &colors);
    bool showsGradient() const { return !gradient_.empty(); }
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor fill_{128, 128, 128};
    std::vector<QColor> gradient_;
};

} // namespace pictavo
