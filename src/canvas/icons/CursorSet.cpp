#include "canvas/icons/CursorSet.h"

#include "canvas/icons/Icons.h"

namespace pictavo::CursorSet {

const std::array<Item, 10> &items() {
    static const std::array<Item, 10> table{{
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
    return table;
}

std::optional<QString> iconName(const QString &id, std::int64_t kind) {
    for (const Item &item : items())
        if (id == QString::fromUtf8(item.label))
            return QString::fromLatin1(item.icon);
    if (kind >= 0 && kind < std::int64_t(items().size()))
        return QString::fromLatin1(items()[std::size_t(kind)].icon);
    return std::nullopt;
}

std::shared_ptr<const IconImage> image(std::int64_t index, const std::optional<QColor> &color,
                                       std::optional<double> strokeWidth) {
    if (index < 0 || index >= std::int64_t(items().size()))
        return nullptr;
    IconSet *outline = Icons::lucide();
    if (!outline)
        return nullptr;
    return outline->image(QString::fromLatin1(items()[std::size_t(index)].icon),
                          color.value_or(QColor(Qt::black)), strokeWidth);
}

} // namespace pictavo::CursorSet
