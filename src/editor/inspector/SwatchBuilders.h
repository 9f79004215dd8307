#pragma once

#include <QImage>
#include <QSizeF>
#include <functional>
#include <vector>

class QWidget;

namespace pictavo {

class CanvasView;
class FramingSwatchButton;

// The picture swatches of the framing and annotation grids: the desktop picture (tag 0), the
// screenshot itself (tag -1), the user's pictures (tags 1, 2, ...) and the dashed add button,
// three to a row.
namespace SwatchBuilders {

// 232/3 × 46 points: three to a 232-point row.
inline const QSizeF thumbSize(232.0 / 3, 46);

// One item of a picture grid, in grid order.
struct PictureItem {
    enum class Kind { picture, add };
    Kind kind = Kind::picture;
    long long tag = 0;
    bool deletable = false; // a user picture, in a grid that offers deleting
    bool operator==(const PictureItem &) const = default;
};
// The items for `sourceCount` sources (the desktop picture first): the desktop picture, the
// screenshot unless the canvas is blank, each user picture, the add button.
std::vector<PictureItem> pictureItems(std::size_t sourceCount, bool blankCanvas, bool deletable);
// How many items each row of three holds.
std::vector<int> pictureRows(std::size_t itemCount);

// A borderless swatch filled edge to edge with `image` (the field colour while it is null),
// rounded 7, reporting presses with its tag.
FramingSwatchButton *frameSwatchButton(const QImage &image, long long tag,
                                       std::function<void(long long tag)> action);
// The dashed add cell: a rounded dashed outline and a plus.
FramingSwatchButton *addImageDashedButton(std::function<void()> action);
// `swatch` edge to edge in a view that shows a delete badge (16 × 16, 3 points inside the
// top-left corner, "この画像を削除") while the pointer is over it.
QWidget *deletableSwatch(FramingSwatchButton *swatch, long long index,
                         std::function<void(long long index)> deleteAction);

// A mesh swatch `swatch` in a view that shows a small delete badge (14 × 14 at its top-left
// corner, "このグラデを削除") while the pointer is over it.
QWidget *gradientDeletable(FramingSwatchButton *swatch, long long index,
                           std::function<void(long long index)> deleteAction);

// The screenshot's aspect-filled thumbnail at `size`, made once per canvas, capture and size.
class ScreenshotThumb {
public:
    QImage screenshotSwatchThumb(const CanvasView &canvas, QSizeF size);
    int renders() const { return renders_; }

private:
    const CanvasView *canvas_ = nullptr;
    qint64 imageKey_ = 0; // the capture it was made from
    QSizeF size_;
    QImage image_;
    int renders_ = 0;
};

} // namespace SwatchBuilders
} // namespace pictavo
