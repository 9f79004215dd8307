#include "canvas/interaction/text/TextMetricsCache.h"

#include "document/Annotation.h"
#include "document/text/TextLayout.h"

#include <nlohmann/json.hpp>

namespace pictavo {

namespace {

QString number(double v) {
    return QString::number(v, 'g', 17);
}

QString runsText(const Annotation &a) {
    if (a.textRuns.empty())
        return {};
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    for (const TextStyleRun &r : a.textRuns)
        runs.push_back(r.toJson());
    return QString::fromStdString(
        runs.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace

QString TextMetricsCache::key(const Annotation &a, double fontSize, const QString &text) {
    const QChar bar = QLatin1Char('|');
    QString k;
    k.reserve(96 + text.size());
    k += number(fontSize) + bar;
    k += a.fontFamily.value_or(QString()) + bar;
    k += number(a.fontWeight) + bar;
    k += QLatin1Char(a.isItalic ? '1' : '0') + bar;
    k += number(a.letterSpacing) + bar;
    k += number(a.lineSpacingMul) + bar;
    k += number(a.textWrapWidth) + bar;
    k += QLatin1Char(a.vertical ? '1' : '0') + bar;
    k += number(a.textBoxPadX) + bar;
    k += number(a.textBoxPadY) + bar;
    k += runsText(a) + bar;
    k += text;
    return k;
}

TextMetrics TextMetricsCache::metrics(const Annotation &a, std::optional<double> fontSize,
                                      const std::optional<QString> &text) {
    const double size = fontSize.value_or(a.fontSize);
    const QString &t = text ? *text : a.text;
    const QString k = key(a, size, t);
    if (const auto it = entries_.constFind(k); it != entries_.constEnd())
        return *it;
    TextMetrics m = TextLayout::computeTextMetrics(a, size, t);
    if (entries_.size() > limit)
        entries_.clear();
    entries_.insert(k, m);
    return m;
}

} // namespace pictavo
