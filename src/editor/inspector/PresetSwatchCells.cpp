/*
 * Builds the clickable cells of the preset grids and lists: a self-painted row button, an image
 * swatch, a dashed save swatch and a container that lays a delete badge over another button.
 * Behaviour comes in as callbacks stored in the widgets, and an empty callback simply makes the
 * click do nothing. The factory functions return widgets without a parent, so the caller has to
 * place them in a layout or under a parent.
 */
#include "editor/inspector/PresetSwatchCells.h"

#include "foundation/Localization.h"
#include "kit/pills/DeleteBadge.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/swatches/FramingSwatchButton.h"
#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QToolButton>

namespace pictavo {

PresetListButton::PresetListButton(const QImage &image, const QString &name, QWidget *parent)
    : QAbstractButton(parent), image_(image), name_(name) {
    // The two leading spaces are the gap between picture and name when paintEvent draws text();
    // name() stays unpadded.
    setText(QStringLiteral("  ") + name);
    setCursor(Qt::PointingHandCursor);
}

void PresetListButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    double x = 0;
    if (!image_.isNull()) {
        // The size is in points, not pixels: an image 64 pixels wide at ratio 2 takes 32, so in a
        // row 232 wide the name starts at 32 and has 200 left before it is elided. A null image
        // leaves the name at 0.
        const QSizeF s = image_.deviceIndependentSize();
        p.drawImage(QRectF(QPointF(0, (height() - s.height()) / 2), s), image_);
        x = s.width();
    }
    QFont f = EditorTheme::font(11, QFont::DemiBold);
    p.setFont(f);
    p.setPen(QColor::fromRgbF(1, 1, 1, 0.85f));
    const QRectF textRect(x, 0, width() - x, height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
}

namespace PresetSwatchCells {

QAbstractButton *imageSwatch(const QImage &image, QSize size, int tag, const char *toolTipSource,
                             std::function<void(int)> action) {
    // The drawing lambda holds its own QImage, so the caller's may go away; the picture is
    // stretched to the rectangle it is given.
    auto *b = new FramingSwatchButton(
        QSizeF(size), 6, [image](QPainter &p, const QRectF &r) { p.drawImage(r, image); });
    b->setFixedSize(size);
    b->tag = tag;
    b->setToolTip(LE(toolTipSource));
    b->setAccessibleName(b->toolTip());
    b->onPress = [action = std::move(action), tag](int clickCount) {
        // A press with a higher click count is ignored, so a double click runs the action once.
        if (clickCount == 1 && action)
            action(tag);
    };
    return b;
}

QWidget *wrapDeletable(QWidget *button, int w, int h, int tag, std::function<void(int)> onDelete) {
    auto *container = new HoverDeleteView;
    container->setFixedSize(w, h);
    // Reparenting hands `button` to the container, which deletes it along with itself.
    button->setParent(container);
    button->setGeometry(0, 0, w, h);
    QToolButton *badge = container->deleteButton();
    DeleteBadge::configure(badge, 14, QStringLiteral("削除"));
    badge->setParent(container);
    badge->setGeometry(0, 0, 14, 14);
    // The button fills the whole container, so the badge must be stacked above it to be seen and
    // clicked.
    badge->raise();
    QObject::connect(badge, &QToolButton::clicked, container,
                     [onDelete = std::move(onDelete), tag] {
                         if (onDelete)
                             onDelete(tag);
                     });
    return container;
}

QWidget *deletableShapeSwatch(QWidget *button, int visibleIndex,
                              std::function<void(int)> onDelete) {
    return wrapDeletable(button, gridCell.width(), gridCell.height(), visibleIndex,
                         std::move(onDelete));
}

QAbstractButton *shapeSaveDashedButton(std::function<void()> action, std::optional<QSize> size) {
    const QSize s = size.value_or(gridCell);
    auto *b = new FramingSwatchButton(QSizeF(s), 6, FramingSwatchButton::dashedPlus(6, 5));
    b->setFixedSize(s);
    b->onPress = [action = std::move(action)](int clickCount) {
        if (clickCount == 1 && action)
            action();
    };
    return b;
}

} // namespace PresetSwatchCells
} // namespace pictavo
