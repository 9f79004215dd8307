#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <optional>

namespace pictavo {

// Line breaking of Japanese text at word boundaries, with the line-head prohibitions of
// Japanese typesetting: a particle, a small kana, a closing bracket or a punctuation mark never
// starts a line, even when the line then runs past the width. Breaks fall only at the starts
// of word tokens; spaces and punctuation between tokens stay with the token before them, so the
// lines joined give the text back. None when the text fits, or when it yields fewer than two
// lines.
std::optional<QString> wrapJapanese(const QString &text, const QFont &font, double maxW);

// The same with the width of a stretch of text given by `width`.
std::optional<QString>
wrapJapanese(const QString &text, const std::function<double(const QString &)> &width, double maxW);

} // namespace pictavo
