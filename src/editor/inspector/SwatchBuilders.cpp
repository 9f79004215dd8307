#include "editor/inspector/SwatchBuilders.h"

#include "canvas/CanvasView.h"
#include "document/library/FrameSourceProvider.h"
#include "foundation/Localization.h"
#include "kit/pills/DeleteBadge.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/swatches/FramingSwatchButton.h"
#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QToolButton>
#include <algorithm>

namespace pictavo::SwatchBuilders {

std::vector<PictureItem> pictureItems(std::size_t sourceCount, bool blankCanvas, bool deletable) {
    std::vector<PictureItem> items;
    items.push_back({PictureItem::Kind::picture, 0, false});
    if (!blankCanvas)
        items.push_back({PictureItem::Kind::picture, -1, false});
    for (std::size_t i = 1; i < sourceCount; ++i)
        items.push_back({PictureItem::Kind::picture, (long long)i, deletable});
    items.push_back({PictureItem::Kind::add, 0, false});
    return items;
}

std::vector<int> pictureRows(std::size_t itemCount) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < itemCount; i += 3)
        rows.push_back(int(std::min<std::size_t>(3, itemCount - i)));
    return rows;
}

FramingSwatchButton *frameSwatchButton(const QImage &image, long long tag,
                                       std::function<void(long long tag)> action) {
    auto *b = new FramingSwatchButton(
        thumbSize, 7, [](QPainter &p, const QRectF &r) { p.fillRect(r, EditorTheme::field()); });
    b->tag = tag;
    b->setProperty("tag", tag); // the control sync rings the swatch in use by it
    if (!image.isNull())
        b->setImage(image);
    b->onPress = [action = std::move(action), tag](int) {
        if (action)
            action(tag);
    };
    return b;
}

FramingSwatchButton *addImageDashedButton(std::function<void()> action) {
    auto *b = new FramingSwatchButton(thumbSize, 7, FramingSwatchButton::dashedPlus(7, 6));
    b->onPress = [action = std::move(action)](int) {
        if (action)
            action();
    };
    return b;
}

namespace {
// `swatch` edge to edge in a view that shows a delete badge at `badgeFrame` while the pointer is
// over it.
QWidget *badgedSwatch(FramingSwatchButton *swatch, long long index, double badgeSize,
                      const QString &toolTip, QRect badgeFrame,
                      std::function<void(long long index)> deleteAction) {
    auto *wrap = new HoverDeleteView;
    wrap->setFixedSize(swatch->sizeHint());
    swatch->setParent(wrap);
    swatch->move(0, 0);
    QToolButton *badge = wrap->deleteButton();
    DeleteBadge::configure(badge, badgeSize, toolTip);
    badge->setGeometry(badgeFrame);
    badge->raise();
    QObject::connect(badge, &QToolButton::clicked, badge,
                     [deleteAction = std::move(deleteAction), index] {
                         if (deleteAction)
                             deleteAction(index);
                     });
    return wrap;
}
} // namespace

QWidget *deletableSwatch(FramingSwatchButton *swatch, long long index,
                         std::function<void(long long index)> deleteAction) {
    return badgedSwatch(swatch, index, 13, LE(QStringLiteral("この画像を削除")),
                        QRect(3, 3, 16, 16), std::move(deleteAction));
}

QWidget *gradientDeletable(FramingSwatchButton *swatch, long long index,
                           std::function<void(long long index)> deleteAction) {
    return badgedSwatch(swatch, index, 11, LE(QStringLiteral("このグラデを削除")),
                        QRect(-1, -1, 14, 14), std::move(deleteAction));
}

QImage ScreenshotThumb::screenshotSwatchThumb(const CanvasView &canvas, QSizeF size) {
    const QImage &capture = canvas.document().image().cgImage;
    if (canvas_ == &canvas && imageKey_ == capture.cacheKey() && size_ == size && !image_.isNull())
        return image_;
    image_ = FrameSourceProvider::aspectFillThumb(capture, size);
    canvas_ = &canvas;
    imageKey_ = capture.cacheKey();
    size_ = size;
    ++renders_;
    return image_;
}

} // namespace pictavo::SwatchBuilders
