#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace pictavo::HistoryRowMeta {

// The lines a history row draws its metadata ("date time · size") in: one when `fits` takes it
// whole, else one per part, so that a narrow sidebar cuts neither the time nor the size.
inline QStringList lines(const QString &meta, const std::function<bool(const QString &)> &fits) {
    if (fits(meta))
        return {meta};
    const QStringList parts = meta.split(QStringLiteral(" \u00B7 "));
    return parts.size() > 1 ? parts : QStringList{meta};
}

} // namespace pictavo::HistoryRowMeta
