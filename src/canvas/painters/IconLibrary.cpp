#include "canvas/painters/IconLibrary.h"

#include "canvas/icons/CursorSet.h"
#include "canvas/icons/Icons.h"
#include "canvas/painters/EmojiSet.h"
#include "canvas/painters/ObjectSilhouette.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/ShadowCache.h"
#include "document/Annotation.h"
#include "document/shapes/ShapePaths.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace pictavo::IconLibrary {

namespace {

// 1 to 64 of a-z, 0-9 and "-". Checked by hand: the tray's first icons are drawn through here,
// and a regular expression would bring in (and compile, JIT included) the matcher for it.
bool plainName(const QString &name) {
    if (name.isEmpty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-';
    });
}

} // namespace

bool hasLucide(const QString &name) {
    IconSet *set = Icons::lucide();
    return plainName(name) && set && set->has(name);
}

namespace {

// An outline icon of `set` at `sizePx` square; `set` is resolved only for a valid request.
QImage outlineIcon(IconSet *(*set)(), const QString &name, const QColor &color, double sizePx,
                   std::optional<double> strokeWidth) {
    if (!plainName(name) || !(sizePx >= 1) || sizePx > 8192)
        return {};
    IconSet *icons = set();
    if (!icons)
        return {};
    const auto icon = icons->image(name, color, strokeWidth);
    if (!icon)
        return {};
    const int px = std::max(1, int(std::lround(sizePx)));
    return icon->toImage(QSize(px, px), color.alphaF());
}

} // namespace

QImage lucide(const QString &name, const QColor &color, double sizePx,
              std::optional<double> strokeWidth) {
    return outlineIcon(&Icons::lucide, name, color, sizePx, strokeWidth);
}

std::optional<QString> lucideForSymbol(const QString &symbol) {
    return Icons::lucideForSymbol(symbol);
}

QImage symbolImage(const QString &symbol, const QColor &color, double sizePx) {
    // Symbols draw from their own few icons until the whole set is loaded anyway.
    const auto name = lucideForSymbol(symbol);
    return name ? outlineIcon(&Icons::symbolIcons, *name, color, sizePx, std::nullopt) : QImage();
}

std::optional<QString> cursorIcon(const QString &objectID, std::int64_t objectKind) {
    return CursorSet::iconName(objectID, objectKind);
}

// An emoji from the downloaded collection once it is there (never waiting for it while
// drawing), else from the colour emoji font.
QImage emojiImage(const QString &name, double sizePx) {
    if (IconSet *set = Icons::emojiIfResolved())
        if (const auto icon = set->image(name)) {
            const int px = std::max(1, int(std::lround(std::min(sizePx, 8192.0))));
            return icon->toImage(QSize(px, px));
        }
    return EmojiSet::image(name, sizePx);
}

namespace {

QImage renderObjectIcon(const Annotation &a, double sizePx) {
    const QColor color = QColor::fromRgbF(
        float(std::clamp(a.color.red, 0.0, 1.0)), float(std::clamp(a.color.green, 0.0, 1.0)),
        float(std::clamp(a.color.blue, 0.0, 1.0)), float(std::clamp(a.color.alpha, 0.0, 1.0)));
    const std::optional<double> stroke =
        a.iconStrokeWidth > 0 ? std::optional<double>(a.iconStrokeWidth) : std::nullopt;
    switch (a.objectSource) {
    case 1:
        return lucide(a.objectID, color, sizePx, stroke);
    case 2: // emoji keep their own colours and take no stroke width
        return emojiImage(a.objectID, sizePx);
    case 3:
        return symbolImage(a.objectID, color, sizePx);
    default:
        if (const auto icon = cursorIcon(a.objectID, a.objectKind))
            return lucide(*icon, color, sizePx, stroke);
        return {};
    }
}

// Rendered icons, least recently used dropped first: an icon object is drawn on every frame,
// and rendering its SVG or glyph each time is the costly part. Exports on other threads share it.
struct IconCache {
    std::mutex mutex;
    ShadowCache images{32 << 20, 256};
};

IconCache &iconCache() {
    static IconCache cache;
    return cache;
}

} // namespace

QImage objectIcon(const Annotation &a, double sizePx) {
    const auto exact = [](double v) { return QString::number(v, 'g', 17).toStdString(); };
    const std::string key = std::to_string(a.objectSource) + "|" + std::to_string(a.objectKind) +
                            "|" + a.objectID.toStdString() + "|" + exact(sizePx) + "|" +
                            exact(a.iconStrokeWidth) + "|" + exact(a.color.red) + "," +
                            exact(a.color.green) + "," + exact(a.color.blue) + "," +
                            exact(a.color.alpha);
    IconCache &cache = iconCache();
    {
        const std::lock_guard lock(cache.mutex);
        if (const std::optional<ShadowCache::Entry> hit = cache.images.find(key))
            return hit->images.front();
    }
    QImage icon = renderObjectIcon(a, sizePx);
    if (!icon.isNull()) {
        const std::lock_guard lock(cache.mutex);
        cache.images.noteRender();
        cache.images.insert(key, {{icon}, QSizeF(icon.size())});
    }
    return icon;
}

void paintIconObject(const PaintCall &c) {
    const QRectF box = c.rect;
    if (!(box.width() > 0 && box.height() > 0))
        return;
    const double scale = std::clamp(ObjectSilhouette::contextScale(&c.painter), 1.0, 8.0);
    const QImage icon =
        objectIcon(c.annotation, std::min(std::max(box.width(), box.height()) * scale, 4096.0));
    if (icon.isNull())
        return;
    c.painter.save();
    if (const auto mask = ShapePaths::maskShapePath(c.annotation, box))
        c.painter.setClipPath(*mask, Qt::IntersectClip);
    c.painter.setOpacity(c.painter.opacity() * std::clamp(c.alpha, 0.0, 1.0));
    c.painter.setRenderHint(QPainter::SmoothPixmapTransform);
    c.painter.drawImage(box, icon);
    c.painter.restore();
}

} // namespace pictavo::IconLibrary
