#include "canvas/icons/ContactSheet.h"

#include "canvas/icons/CursorSet.h"
#include "canvas/icons/IconSearch.h"
#include "canvas/icons/Icons.h"
#include "platform/UiFont.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace pictavo::ContactSheet {

namespace {

struct SheetItem {
    QString name;
    std::int64_t index;
};

} // namespace

Colors colorsFor(const QColor &bg) {
    const QColor rgb = bg.isValid() ? bg.toRgb() : QColor();
    // QColor keeps 16 bits a channel, so 0.5 is stored as 32768/65535: within one step of 0.5
    // counts as 0.5, which is dark.
    const double brightness = std::max({rgb.redF(), rgb.greenF(), rgb.blueF()});
    const bool light = !rgb.isValid() || brightness > 0.5 + 1.0 / 65535;
    return light ? Colors{true, 0.1, 0.35} : Colors{false, 0.95, 0.75};
}

QString labelFor(const QString &name) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    qsizetype end = 0;
    while (count < labelCharacters) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return name;
        end = next;
        ++count;
    }
    return name.left(end);
}

std::optional<Sheet> catalogPNG(ObjectSource source, const QString &query, int limit,
                                const QColor &bg) {
    if (limit < 1)
        return std::nullopt;
    std::vector<SheetItem> items;
    if (source == ObjectSource::cursor) {
        const QString q = query.toLower();
        const auto &all = CursorSet::items();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const QString label = QString::fromUtf8(all[i].label);
            if (q.isEmpty() || label.toLower().contains(q))
                items.push_back({label, std::int64_t(i)});
        }
    } else {
        for (const QString &name : IconSearch::matchNames(source, query, limit))
            items.push_back({name, 0});
    }
    if (items.empty())
        return std::nullopt;

    const int count = int(items.size());
    const int columns = std::min(count, columnsMax);
    const int rows = (count + columns - 1) / columns;
    // An opaque background needs no alpha channel, which makes the PNG quicker to write.
    const bool opaque = !bg.isValid() || bg.alpha() == 255;
    QImage image(columns * cell, rows * cell,
                 opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    image.fill(bg.isValid() ? bg : QColor(Qt::white));
    const Colors colors = colorsFor(bg);
    const QColor tint = QColor::fromRgbF(colors.tint, colors.tint, colors.tint);
    const QColor labelColor = QColor::fromRgbF(colors.label, colors.label, colors.label);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = UiFont::system(11);
    p.setFont(font);
    const QFontMetricsF metrics(font, &image);
    Sheet sheet;
    for (int j = 0; j < count; ++j) {
        const SheetItem &item = items[std::size_t(j)];
        const QRectF cellRect((j % columns) * cell, (j / columns) * cell, cell, cell);
        std::shared_ptr<const IconImage> icon;
        switch (source) {
        case ObjectSource::lucide:
            if (IconSet *set = Icons::lucide())
                icon = set->image(item.name, tint);
            break;
        case ObjectSource::emoji:
            if (IconSet *set = Icons::emoji())
                icon = set->image(item.name);
            break;
        case ObjectSource::cursor:
            icon = Icons::objectImage(ObjectSource::cursor, item.name, item.index, tint);
            break;
        case ObjectSource::sfSymbol:
            icon = Icons::objectImage(ObjectSource::sfSymbol, item.name, 0, tint);
            break;
        }
        if (icon)
            p.drawImage(QRectF(cellRect.left() + 31, cellRect.top() + 14, 88, 88),
                        icon->toImage(QSize(88, 88)));
        const QString label = labelFor(item.name);
        const double width = metrics.horizontalAdvance(label);
        const double baseline = cellRect.bottom() - 6 - metrics.descent();
        p.setPen(labelColor);
        p.drawText(QPointF(cellRect.center().x() - width / 2, baseline), label);
        p.setPen(QPen(QColor::fromRgbF(0.92, 0.92, 0.92), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect);
        sheet.names.push_back(item.name);
    }
    p.end();
    QBuffer buffer(&sheet.png);
    buffer.open(QIODevice::WriteOnly);
    // A light zlib level: the sheet is read once by an agent, and the default level takes
    // several times as long for a few per cent fewer bytes.
    if (!image.save(&buffer, "PNG", 80))
        return std::nullopt;
    sheet.image = std::move(image);
    return sheet;
}

} // namespace pictavo::ContactSheet
