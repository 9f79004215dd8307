#pragma once

#include "document/ShadowSpec.h"

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace pictavo {

class PulldownPill;

// The shadow menus' items (source texts, in menu order) and the values they stand for, shared by
// the card's and the objects' shadow controls.
namespace FramingShadowMenus {

inline QStringList typeNames() {
    return {QStringLiteral("ドロップ"), QStringLiteral("インナー"), QStringLiteral("接地"),
            QStringLiteral("投影"),     QStringLiteral("ロング"),   QStringLiteral("ロング(ベタ)"),
            QStringLiteral("ハード")};
}
inline const std::vector<ShadowSpec::Kind> &typeOrder() {
    using K = ShadowSpec::Kind;
    static const std::vector<K> order{K::drop,  K::inner,     K::contact, K::cast,
                                      K::long_, K::longSolid, K::hard};
    return order;
}
inline QStringList blendNames() {
    return {QStringLiteral("通常"), QStringLiteral("乗算")};
}
// Gaussian comes first in the menu, unlike the enumeration.
inline QStringList contourNames() {
    return {QStringLiteral("ガウス"), QStringLiteral("直線"), QStringLiteral("リング")};
}
inline const std::vector<ShadowSpec::Contour> &contourOrder() {
    using C = ShadowSpec::Contour;
    static const std::vector<C> order{C::gaussian, C::linear, C::ring};
    return order;
}

// A caption (source text, localised here) over a pill of `width` × 26, spacing 8.
QWidget *shadowPillRow(const QString &title, PulldownPill *pill, int width);

} // namespace FramingShadowMenus
} // namespace pictavo
