#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

namespace pictavo {

// The rows of the text presets: the preset's picture at the leading side, then its name in
// 11-point semibold white at 85 %.
class PresetListButton : public QAbstractButton {
    Q_OBJECT

public:
    PresetListButton(const QImage &image, const QString &name, QWidget *parent = nullptr);
    const QString &name() const { return name_; }
    QSize sizeHint() const override { return {232, 32}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage image_;
    QString name_;
};

// The cells of the style preset grids: swatch buttons, the hover delete badge around them and
// the dashed save button.
namespace PresetSwatchCells {

inline constexpr QSize gridCell{48, 37};
inline constexpr QSize listRow{232, 32};

// A borderless image-only button of `size` carrying `tag`; a click calls `action(tag)`. The
// tooltip is the source text, shown localised.
QAbstractButton *imageSwatch(const QImage &image, QSize size, int tag, const char *toolTipSource,
                             std::function<void(int)> action);
// `button` inside a w x h container that shows a delete badge in its top-left corner while the
// pointer is over it; the badge calls `onDelete(tag)`.
QWidget *wrapDeletable(QWidget *button, int w, int h, int tag, std::function<void(int)> onDelete);
// wrapDeletable at the grid's 48 x 37.
QWidget *deletableShapeSwatch(QWidget *button, int visibleIndex,
                              std::function<void(int)> onDelete);
// The dashed save button ending every grid and list: 48 x 37 when no size is given.
QAbstractButton *shapeSaveDashedButton(std::function<void()> action,
                                       std::optional<QSize> size = std::nullopt);

} // namespace PresetSwatchCells
} // namespace pictavo
