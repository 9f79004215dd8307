/*
 * Holds the value of a slider row and decides what a move, a typed text or an arrow step does to
 * it. Two numbers are kept: slider_, clamped to the range for the knob, and overflow_, which may
 * lie outside it; allowOverflow selects which one currentValue returns. Text changes go through
 * setField, which notifies the view before onChange tells the owner.
 */
#include "kit/slider/SliderCore.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace pictavo {

namespace {

bool isNumberText(QChar c) {
    return c.isNumber() || c == u'.' || c == u'-';
}

const QHash<QString, QString> &unitTable() {
    // Built once, on first use. Titles must match exactly; an unknown one yields an empty unit.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        const auto add = [&](const char *unit, std::initializer_list<const char *> titles) {
            for (const char *title : titles)
                t.insert(QString::fromUtf8(title), QString::fromUtf8(unit));
        };
        add("°", {"グラデの向き", "グラデーションの方向", "ロール", "ヨー", "ピッチ", "角度",
                  "フェード角度"});
        add("%", {"明度", "不透明度", "強さ", "シャープ", "濃さ", "粒子", "先細り", "光沢",
                  "ライトの明るさ", "コンテンツ位置", "上", "下", "左", "右"});
        add("px", {"ぼかし",     "ボックス余白", "ボックス角丸", "大きさ",       "角丸",
                   "頂点丸め",   "間隔",         "波",           "最小サイズ",   "距離",
                   "広がり",     "余白",         "幅",           "高さ",         "フレームの厚み",
                   "網点サイズ", "太さ",         "配置の余白",   "アウトライン", "線の太さ"});
        add("em", {"字送り"});
        add("×", {"行間"});
        return t;
    }();
    return table;
}

} // namespace

SliderCore::SliderCore(const QString &rawTitle, double lower, double upper)
    : format(&SliderCore::defaultFormat), unit(unitForTitle(rawTitle)),
      fromText([](double x) { return x; }), lower_(lower), max_(upper), slider_(lower) {}

QString SliderCore::defaultFormat(double v) {
    if (std::isnan(v))
        return QStringLiteral("0");
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (v >= limit)
        return QString::number(std::numeric_limits<std::int64_t>::max());
    if (v <= -limit)
        return QString::number(std::numeric_limits<std::int64_t>::min());
    // The cast drops the fraction towards zero: 2.9 gives "2" and -0.9 gives "0". The checks above
    // are needed because casting a double that does not fit is undefined.
    return QString::number(static_cast<std::int64_t>(v));
}

QString SliderCore::unitForTitle(const QString &rawTitle) {
    return unitTable().value(rawTitle);
}

// Drops other characters wherever they stand: "12.5px" becomes "12.5", but "1e5" becomes "15".
QString SliderCore::keepNumberText(const QString &text) {
    QString out;
    for (QChar c : text)
        if (isNumberText(c))
            out += c;
    return out;
}

std::optional<double> SliderCore::detentFor(double v, const std::vector<double> &detents,
                                            double radius) {
    if (radius <= 0 || detents.empty())
        return std::nullopt;
    double best = detents.front();
    for (double d : detents)
        if (std::abs(d - v) < std::abs(best - v))
            best = d;
    if (std::abs(best - v) <= radius)
        return best;
    return std::nullopt;
}

double SliderCore::parseTyped(const QString &text) {
    const QString kept = keepNumberText(text);
    // Only ASCII digits, one optional leading sign and one point make a number; digits of other
    // scripts pass the field's filter but do not parse.
    QByteArray ascii;
    for (QChar c : kept) {
        if (c.unicode() > 0x7f)
            return 0;
        ascii += char(c.unicode());
    }
    if (ascii.isEmpty())
        return 0;
    const char *begin = ascii.constData();
    char *end = nullptr;
    const double v = std::strtod(begin, &end);
    // Refuses a partly read text, such as "1-2" where strtod stops at the second sign, and a
    // number too large for a double.
    if (end != begin + ascii.size() || !std::isfinite(v))
        return 0;
    // strtod also takes "-.5" and "5."; refuse what holds no digit at all (".", "-.").
    if (std::none_of(ascii.begin(), ascii.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return v;
}

double SliderCore::currentValue() const {
    return allowOverflow ? overflow_ : slider_;
}

QString SliderCore::displayString(double v) const {
    const QString s = format(v);
    // The unit follows plain numbers only: "50" can become "50%", while a format that returns a
    // word is shown as it is.
    if (std::all_of(s.begin(), s.end(), isNumberText))
        return s + unit;
    return s;
}

QString SliderCore::bareString() const {
    return keepNumberText(format(currentValue()));
}

// Reads the number as shown, so steps count in display units. If 0.5 is formatted as "50", this
// returns 50 and fromText has to turn the stepped number back into a value.
double SliderCore::currentDisplay() const {
    const QString bare = bareString();
    bool ok = false;
    const double v = bare.toDouble(&ok);
    return ok && std::isfinite(v) ? v : currentValue();
}

void SliderCore::setSlider(double v) {
    // The inner max keeps the bounds in order for std::clamp even if max_ lies below lower_.
    slider_ = std::clamp(v, lower_, std::max(lower_, max_));
}

void SliderCore::setField(const QString &text, bool selectAll) {
    // Both members are stored before the callback, because the view reads them back from there.
    fieldText_ = text;
    fieldSelected_ = selectAll;
    if (onFieldUpdate)
        onFieldUpdate();
}

void SliderCore::setValue(double v) {
    overflow_ = v;
    setSlider(v);
    setField(displayString(v), false);
}

void SliderCore::setFormat(std::function<QString(double)> f) {
    format = f ? std::move(f) : &SliderCore::defaultFormat;
    setField(displayString(slider_), false);
}

void SliderCore::setDynamicMax(double m, bool clampValue) {
    // Keeps the range from becoming empty.
    m = std::max(m, lower_ + 0.01);
    const double current = currentValue();
    if (std::abs(max_ - m) > 0.01)
        max_ = m;
    if (!(current > m))
        return;
    // With a value of 80 and a new maximum of 50, this branch moves only the knob to 50 and leaves
    // the field's text; otherwise the value itself becomes 50 and the owner hears of it through
    // onChange.
    if (!clampValue) {
        setSlider(m);
        return;
    }
    setValue(m);
    if (onChange)
        onChange(m);
}

void SliderCore::sliderMoved(double v, Phase phase) {
    if (phase == Phase::press && onBegin)
        onBegin();
    // Grabbing the knob without moving it begins a gesture but reports no change. A release at the
    // value last set only ends the gesture.
    if ((phase == Phase::press || phase == Phase::release) && v == slider_) {
        if (phase == Phase::release && onEnd)
            onEnd();
        return;
    }
    setSlider(v);
    if (const auto d = detentFor(v, detents, detentRadius)) {
        v = *d;
        setSlider(v);
    }
    if (snap > 0) {
        // Snapping comes after the detent and has the last word: a detent at 7 with a snap of 5
        // ends at 5.
        v = snap * std::round(v / snap);
        setSlider(v);
    }
    overflow_ = v;
    setField(displayString(v), false);
    if (onChange)
        onChange(v);
    if (phase == Phase::release && onEnd)
        onEnd();
}

// Each call is a complete gesture: begin, one change, end. For 150 in a range of 0 to 100,
// allowOverflow keeps the value 150 with the knob at 100; without it both become 100. The lower
// bound holds in either case.
void SliderCore::applyDisplay(double x) {
    double v = std::max(fromText(x), lower_);
    if (!allowOverflow)
        v = std::min(v, max_);
    if (onBegin)
        onBegin();
    overflow_ = v;
    setSlider(std::min(v, max_));
    setField(displayString(v), false);
    if (onChange)
        onChange(v);
    if (onEnd)
        onEnd();
}

void SliderCore::fieldCommitted(const QString &text) {
    // An empty or unreadable text parses as 0 and is then raised to the lower bound, so a range of
    // 10 to 100 gives 10.
    applyDisplay(parseTyped(text));
}

void SliderCore::arrowStep(int direction) {
    applyDisplay(currentDisplay() + direction * displayStep);
    // applyDisplay leaves the text with its unit and unselected; this puts the bare number back,
    // selected, ready for typing.
    setField(bareString(), true);
}

void SliderCore::beginEditing() {
    const QString bare = bareString();
    // "50%" turns into a selected "50"; a text that is already bare keeps its current selection.
    if (fieldText_ != bare)
        setField(bare, true);
}

} // namespace pictavo
