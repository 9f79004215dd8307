#pragma once

#include <QString>
#include <QVariantMap>

namespace pictavo::ExportUsage {

// The usage event of a save-as: its format and outcome.
inline constexpr const char *eventName = "export.result";

// The size class of a written file: "s" below 200,000 bytes, "m" below 1,000,000, "l" below
// 5,000,000, "xl" from there.
QString sizeBucket(qint64 bytes);

// A save-as that wrote nothing: the reason is "renderFailed" (no data to write) or
// "writeFailed" (the chosen file could not be written).
QVariantMap failed(const QString &format, const QString &reason);
// A written save-as: its size class and the whole milliseconds from the start of the save to
// the end of the write, the time in the file dialog included.
QVariantMap succeeded(const QString &format, qint64 bytes, qint64 milliseconds);

} // namespace pictavo::ExportUsage
