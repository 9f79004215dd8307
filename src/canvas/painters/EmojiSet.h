#pragma once

#include <QImage>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

// The emoji icon set: every fully-qualified emoji of the Unicode emoji test file under its short
// name ("grinning face"), drawn with the colour emoji font. The set is unavailable (empty) when
// the file cannot be read; it is read once, on first use.
namespace EmojiSet {

// Where the set is read from: the Unicode data installed with the system.
inline constexpr const char *defaultPath = "/usr/share/unicode/emoji/emoji-test.txt";

// Name and character sequence of every emoji, in the file's order.
const std::vector<std::pair<QString, QString>> &entries();
bool available();
// The sequence of the emoji named `name`; `name` may also be an emoji sequence of the set.
std::optional<QString> sequence(const QString &name);
// The emoji drawn in colour, centred in a `sizePx` square; null when the set has no such emoji.
QImage image(const QString &name, double sizePx);

// The entries of one emoji test file's text (the parser behind entries()).
std::vector<std::pair<QString, QString>> parse(const QByteArray &text);

} // namespace EmojiSet
} // namespace pictavo
