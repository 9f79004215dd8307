#include "canvas/painters/IconLibrary.h"

#include "canvas/painters/EmojiSet.h"
#include "canvas/painters/ObjectSilhouette.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/ShadowCache.h"
#include "document/Annotation.h"
#include "document/shapes/ShapePaths.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace pictavo::IconLibrary {

namespace {

QString lucidePath(const QString &name) {
    return QStringLiteral(":/icons/lucide/") + name + QStringLiteral(".svg");
}

bool plainName(const QString &name) {
    static const QRegularExpression ok(QStringLiteral("^[a-z0-9-]{1,64}$"));
    return ok.match(name).hasMatch();
}

const std::map<QString, QString> &symbolTable() {
    static const std::map<QString, QString> table = [] {
        std::map<QString, QString> t;
        QFile f(QStringLiteral(":/icons/symbols.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return t;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> cols = line.split('\t');
            if (cols.size() == 2)
                t.emplace(QString::fromUtf8(cols[0].trimmed()),
                          QString::fromUtf8(cols[1].trimmed()));
        }
        return t;
    }();
    return table;
}

} // namespace

bool hasLucide(const QString &name) {
    return plainName(name) && QFile::exists(lucidePath(name));
}

QImage lucide(const QString &name, const QColor &color, double sizePx,
              std::optional<double> strokeWidth) {
    if (!plainName(name) || !(sizePx >= 1) || sizePx > 8192)
        return {};
    QFile f(lucidePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString svg = QString::fromUtf8(f.readAll());
    svg.replace(QStringLiteral("currentColor"), color.name(QColor::HexRgb));
    if (strokeWidth && *strokeWidth > 0)
        svg.replace(QRegularExpression(QStringLiteral("stroke-width=\"[0-9.]+\"")),
                    QStringLiteral("stroke-width=\"%1\"").arg(*strokeWidth));
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid())
        return {};
    const int px = std::max(1, int(std::lround(sizePx)));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(color.alphaF());
    renderer.render(&p, QRectF(0, 0, px, px));
    return image;
}

std::optional<QString> lucideForSymbol(const QString &symbol) {
    const auto &t = symbolTable();
    const auto it = t.find(symbol);
    if (it == t.end())
        return std::nullopt;
    return it->second;
}

QImage symbolImage(const QString &symbol, const QColor &color, double sizePx) {
    const auto name = lucideForSymbol(symbol);
    return name ? lucide(*name, color, sizePx) : QImage();
}

std::optional<QString> cursorIcon(const QString &objectID, std::int64_t objectKind) {
    static const std::array<std::pair<const char *, const char *>, 10> rows{{
        {"矢印", "mouse-pointer-2"},
        {"リンク", "pointer"},
        {"テキスト", "text-cursor"},
        {"十字", "crosshair"},
        {"オープンハンド", "hand"},
        {"クローズハンド", "hand-grab"},
        {"横リサイズ", "move-horizontal"},
        {"縦リサイズ", "move-vertical"},
        {"禁止", "ban"},
        {"コピー", "copy"},
    }};
    for (const auto &[label, icon] : rows)
        if (objectID == QString::fromUtf8(label))
            return QString::fromLatin1(icon);
    if (objectKind >= 0 && objectKind < std::int64_t(rows.size()))
        return QString::fromLatin1(rows[std::size_t(objectKind)].second);
    return std::nullopt;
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
        return EmojiSet::image(a.objectID, sizePx);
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
        if (const ShadowCache::Entry *hit = cache.images.find(key))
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
