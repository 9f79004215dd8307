/*
 * Answers a layout request in up to three steps: it compares the inputs with those of the last
 * request, then looks up a string key, and computes the layout only when both miss. The comparison
 * and the key draw on the same Inputs, so a new field that affects layout must go into the struct,
 * into inputs() and into key(). If key() lacked it, differing texts would share one layout.
 */
#include "canvas/interaction/text/TextMetricsCache.h"

#include "document/Annotation.h"
#include "document/text/TextLayout.h"

#include <nlohmann/json.hpp>

namespace pictavo {

namespace {

// 17 significant digits keep any two different doubles apart: 0.1 + 0.2 and 0.3 get different
// keys, which Qt's default of 6 digits would merge.
QString number(double v) {
    return QString::number(v, 'g', 17);
}

QString runsText(const std::vector<TextStyleRun> &textRuns) {
    if (textRuns.empty())
        return {};
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    for (const TextStyleRun &r : textRuns)
        runs.push_back(r.toJson());
    // With the replace handler, invalid UTF-8 becomes a replacement character instead of making
    // dump throw.
    return QString::fromStdString(
        runs.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace

QString TextMetricsCache::key(const Annotation &a, double fontSize, const QString &text) {
    const Inputs in = inputs(a, fontSize, text);
    const QChar bar = QLatin1Char('|');
    QString k;
    k.reserve(96 + text.size());
    k += number(in.fontSize) + bar;
    k += in.fontFamily.value_or(QString()) + bar;
    k += number(in.fontWeight) + bar;
    k += QLatin1Char(in.isItalic ? '1' : '0') + bar;
    k += number(in.letterSpacing) + bar;
    k += number(in.lineSpacingMul) + bar;
    k += number(in.textWrapWidth) + bar;
    k += QLatin1Char(in.vertical ? '1' : '0') + bar;
    k += number(in.textBoxPadX) + bar;
    k += number(in.textBoxPadY) + bar;
    k += runsText(in.textRuns) + bar;
    // The text goes last, so a "|" typed in it cannot be read as the start of another field.
    k += in.text;
    return k;
}

TextMetricsCache::Inputs TextMetricsCache::inputs(const Annotation &a, double fontSize,
                                                  const QString &text) {
    // The values are matched by position and must follow the order of the members in Inputs.
    return {fontSize,        a.fontFamily,     a.fontWeight,    a.isItalic,
            a.letterSpacing, a.lineSpacingMul, a.textWrapWidth, a.vertical,
            a.textBoxPadX,   a.textBoxPadY,    a.textRuns,      text};
}

TextMetrics TextMetricsCache::metrics(const Annotation &a, std::optional<double> fontSize,
                                      const std::optional<QString> &text) {
    const double size = fontSize.value_or(a.fontSize);
    const QString &t = text ? *text : a.text;
    Inputs now = inputs(a, size, t);
    if (last_ && last_->first == now)
        return last_->second;
    const QString k = key(a, size, t);
    TextMetrics m;
    if (const auto it = entries_.constFind(k); it != entries_.constEnd()) {
        m = *it;
    } else {
        m = TextLayout::computeTextMetrics(a, size, t);
        if (entries_.size() > limit)
            entries_.clear();
        entries_.insert(k, m);
    }
    last_.emplace(std::move(now), m);
    return m;
}

} // namespace pictavo
