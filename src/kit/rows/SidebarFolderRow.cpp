/*
 * Paints the sidebar's folder rows and its small plus button, and passes clicks and drops to
 * callbacks. While a drag is over a row, accepts() weighs the data against the callbacks
 * installed; the drop then extracts the payload and hands it to one of them. Hover and drag events
 * set flags and ask for a repaint, in which the fill is chosen from those flags.
 */
#include "kit/rows/SidebarFolderRow.h"

#include "foundation/Localization.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

// The drag source has to offer its data under exactly this format name; the drop reads the content
// as the UTF-8 text of one ID.
const QString SidebarFolderRow::cloudDragType = QStringLiteral("jp.zantrel.pictavo.cloudfile");

namespace {

const QColor folderBlue(77, 157, 252);

// A folder outline with a tab on a 24-unit grid, stroked in `tint`.
void drawFolderOutline(QPainter &p, const QRectF &box, const QColor &tint) {
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 24, box.height() / 24);
    QPainterPath path;
    path.moveTo(3, 5);
    for (QPointF pt :
         {QPointF(10, 5), QPointF(12, 8), QPointF(21, 8), QPointF(21, 20), QPointF(3, 20)})
        path.lineTo(pt);
    path.closeSubpath();
    // The pen is scaled along with the grid: in a 14-point box the 1.65 stroke comes out at 1.65 ×
    // 14 / 24, about 0.96 points.
    p.setPen(QPen(tint, 1.65, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

QColor accentAt(double alpha) {
    QColor c = EditorTheme::accent();
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

SidebarFolderRow::SidebarFolderRow(const QString &title, Kind kind, std::optional<int> count,
                                   std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), onTap(std::move(onTap)), kind_(kind), count_(count) {
    setText(title);
    setAccessibleName(title);
    setFixedHeight(28);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Drops are weighed per drag: only what an installed callback takes is accepted.
    setAcceptDrops(true);
    // `this->` reaches the member; the parameter of the same name has already been moved from. The
    // member is read at click time, so an owner can replace the callback later.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (this->onTap)
            this->onTap();
    });
}

QColor SidebarFolderRow::background() const {
    // The drag highlight wins over hover, as both flags can be set at once.
    if (dragOver_)
        return accentAt(0.25);
    return hovering_ ? EditorTheme::chip() : QColor(Qt::transparent);
}

// Keeps the local files and drops other URLs, so a file dragged together with a web link yields
// just the file. Null or URL-free data gives an empty list.
QList<QUrl> SidebarFolderRow::dropURLs(const QMimeData *mime) {
    QList<QUrl> out;
    if (!mime || !mime->hasUrls())
        return out;
    for (const QUrl &u : mime->urls())
        if (u.isLocalFile())
            out.append(u);
    return out;
}

bool SidebarFolderRow::accepts(const QMimeData *mime) const {
    if (onDropFiles && !dropURLs(mime).isEmpty())
        return true;
    return onDropCloudIDs && mime->hasFormat(cloudDragType);
}

void SidebarFolderRow::dragEnterEvent(QDragEnterEvent *e) {
    if (!accepts(e->mimeData())) {
        e->ignore();
        return;
    }
    // Set only once the drag is accepted, so a row that cannot take the data does not light up.
    dragOver_ = true;
    update();
    // Choosing the action and calling accept() asks for a move whatever the source proposed;
    // acceptProposedAction() would take over the source's choice.
    e->setDropAction(Qt::MoveAction);
    e->accept();
}

void SidebarFolderRow::dragMoveEvent(QDragMoveEvent *e) {
    if (accepts(e->mimeData())) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void SidebarFolderRow::dragLeaveEvent(QDragLeaveEvent *) {
    dragOver_ = false;
    update();
}

void SidebarFolderRow::dropEvent(QDropEvent *e) {
    // A drop arrives in place of a leave event, so the highlight has to be cleared here as well.
    dragOver_ = false;
    update();
    const QMimeData *mime = e->mimeData();
    // The cloud format is tested first: data carrying both an ID and file URLs goes to
    // onDropCloudIDs alone when that callback is installed.
    if (onDropCloudIDs && mime->hasFormat(cloudDragType)) {
        onDropCloudIDs({QString::fromUtf8(mime->data(cloudDragType))});
        e->setDropAction(Qt::MoveAction);
        e->accept();
        return;
    }
    const QList<QUrl> urls = dropURLs(mime);
    if (!urls.isEmpty() && onDropFiles) {
        onDropFiles(urls);
        e->setDropAction(Qt::MoveAction);
        e->accept();
        return;
    }
    e->ignore();
}

void SidebarFolderRow::enterEvent(QEnterEvent *e) {
    QAbstractButton::enterEvent(e);
    hovering_ = true;
    update();
}

void SidebarFolderRow::leaveEvent(QEvent *e) {
    QAbstractButton::leaveEvent(e);
    hovering_ = false;
    update();
}

void SidebarFolderRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bg;
    bg.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(bg, background());

    const QRectF iconBox(8, (height() - 16) / 2.0, 16, 16);
    if (kind_ == Kind::back) {
        const QPixmap chevron =
            KitIcons::symbol(QStringLiteral("chevron.left"), 11, EditorTheme::textFaint());
        // If the symbol cannot be had, the icon box stays empty and the title keeps its position.
        if (!chevron.isNull()) {
            // The size in points, not pixels, keeps the chevron centred on high-density screens.
            const QSizeF s = chevron.deviceIndependentSize();
            p.drawPixmap(QPointF(iconBox.center().x() - s.width() / 2,
                                 iconBox.center().y() - s.height() / 2),
                         chevron);
        }
    } else {
        drawFolderOutline(p, QRectF(iconBox.left() + 1, (height() - 14) / 2.0, 14, 14), folderBlue);
    }

    double trailing = width() - 8;
    // Tests for presence, not value, so a count of 0 is drawn and a missing one leaves the space
    // to the title.
    if (count_) {
        p.setFont(EditorTheme::font(11));
        p.setPen(EditorTheme::textFaint());
        const QString n = QString::number(*count_);
        const double w = p.fontMetrics().horizontalAdvance(n);
        p.drawText(QRectF(width() - 9 - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, n);
        // The title stops 6 before the count: in a row 200 wide with a count 20 wide, the count
        // starts at 171 and the title ends at 165.
        trailing = width() - 9 - w - 6;
    }
    // The font is set before fontMetrics() is asked, since the title is shortened by the metrics
    // of the painter's current font.
    p.setFont(EditorTheme::font(12.5, kind_ == Kind::back ? QFont::DemiBold : QFont::Medium));
    p.setPen(EditorTheme::text());
    const double left = iconBox.right() + 7;
    // Clamped at 0 so a row too narrow for any title does not get a box of negative width.
    const QRectF titleBox(left, 0, std::max(trailing - left, 0.0), height());
    p.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(titleBox.width())));
}

SidebarPlusButton::SidebarPlusButton(std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), onTap(std::move(onTap)) {
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // The button has no text, so the tooltip also serves as its accessible name.
    const QString tip = LE(QStringLiteral("新規フォルダ"));
    setToolTip(tip);
    setAccessibleName(tip);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (this->onTap)
            this->onTap();
    });
}

void SidebarPlusButton::enterEvent(QEnterEvent *e) {
    QAbstractButton::enterEvent(e);
    hovering_ = true;
    update();
}

void SidebarPlusButton::leaveEvent(QEvent *e) {
    QAbstractButton::leaveEvent(e);
    hovering_ = false;
    update();
}

void SidebarPlusButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovering_) {
        QPainterPath bg;
        bg.addRoundedRect(QRectF(rect()), 5, 5);
        p.fillPath(bg, EditorTheme::chip());
    }
    const QPixmap plus = KitIcons::symbol(QStringLiteral("plus"), 11, EditorTheme::textDim());
    // Without the symbol just the hover fill is drawn, and the button still works.
    if (!plus.isNull()) {
        const QSizeF s = plus.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), plus);
    }
}

} // namespace pictavo
