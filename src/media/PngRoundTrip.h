#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>
#include <optional>

namespace pictavo {

// The encoded-data form of an image service: decodes `data` (any format Qt reads), runs `op`
// and encodes its result as PNG with no extra properties. None when any step fails; an
// undecodable input never reaches `op`.
std::optional<QByteArray>
throughPng(const QByteArray &data, const std::function<std::optional<QImage>(const QImage &)> &op);

} // namespace pictavo
