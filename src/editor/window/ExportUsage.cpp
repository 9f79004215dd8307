/*
 * Builds the property maps for a save-as outcome: both kinds carry the format and an ok flag, and
 * the other keys depend on the result.
 */
#include "editor/window/ExportUsage.h"

namespace pictavo::ExportUsage {

// The bounds are exclusive: exactly 200,000 bytes is "m", and an empty file is "s".
QString sizeBucket(qint64 bytes) {
    if (bytes < 200000)
        return QStringLiteral("s");
    if (bytes < 1000000)
        return QStringLiteral("m");
    if (bytes < 5000000)
        return QStringLiteral("l");
    return QStringLiteral("xl");
}

QVariantMap failed(const QString &format, const QString &reason) {
    return {{QStringLiteral("format"), format},
            {QStringLiteral("ok"), false},
            {QStringLiteral("reason"), reason}};
}

// The map carries the size class, not the byte count.
QVariantMap succeeded(const QString &format, qint64 bytes, qint64 milliseconds) {
    return {{QStringLiteral("format"), format},
            {QStringLiteral("ok"), true},
            {QStringLiteral("sizeBucket"), sizeBucket(bytes)},
            {QStringLiteral("ms"), milliseconds}};
}

} // namespace pictavo::ExportUsage
