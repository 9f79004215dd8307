#pragma once

#include "document/TextStyleRun.h"
#include "document/text/TextMetrics.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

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
    void clear() {
        entries_.clear();
        last_.reset();
    }

    // The size, family, weight, italic flag, letter and line spacing, wrap width, vertical
    // flag, box paddings and style runs, each followed by "|", then the text.
    static QString key(const Annotation &a, double fontSize, const QString &text);

private:
    // What the key is made of, as values: one keystroke asks for the same layout several times
    // (the editor's frame, its redisplay, the caret), and comparing these costs far less than
    // spelling out and hashing a key of the whole text each time.
    struct Inputs {
        double fontSize = 0;
        std::optional<QString> fontFamily;
        double fontWeight = 0;
        bool isItalic = false;
        double letterSpacing = 0, lineSpacingMul = 0, textWrapWidth = 0;
        bool vertical = false;
        double textBoxPadX = 0, textBoxPadY = 0;
        std::vector<TextStyleRun> textRuns;
        QString text;
        bool operator==(const Inputs &) const = default;
    };
    static Inputs inputs(const Annotation &a, double fontSize, const QString &text);

    QHash<QString, TextMetrics> entries_;
    // The last layout asked for, served again without a key while its inputs stay the same.
    std::optional<std::pair<Inputs, TextMetrics>> last_;
};

} // namespace pictavo
