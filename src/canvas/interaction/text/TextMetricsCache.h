#pragma once

#include "document/text/TextMetrics.h"

#include <QHash>
#include <QString>
#include <optional>

namespace pictavo {

struct Annotation;

// The canvas's layout of annotation text, measured on every keystroke by the editor: results
// keyed by every input that changes the layout. Past `limit` entries the cache is emptied
// rather than tracking use, so a miss with `limit` entries held adds one more and the miss
// after that leaves only its own.
class TextMetricsCache {
public:
    static constexpr qsizetype limit = 512;

    // The layout of `a` at `fontSize` with `text` (absent: the annotation's own).
    TextMetrics metrics(const Annotation &a, std::optional<double> fontSize = std::nullopt,
                        const std::optional<QString> &text = std::nullopt);
    qsizetype size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

    // The size, family, weight, italic flag, letter and line spacing, wrap width, vertical
    // flag, box paddings and style runs, each followed by "|", then the text.
    static QString key(const Annotation &a, double fontSize, const QString &text);

private:
    QHash<QString, TextMetrics> entries_;
};

} // namespace pictavo
