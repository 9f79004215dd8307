/*
 * Builds random annotations for property tests and predicts what each becomes after being written
 * and read back. randomAnnotation walks the key table, asks Gen for a value of each chosen field's
 * type, then clamps the result. expectedAfterRoundTrip takes such an annotation and puts back the
 * values that do not survive writing. The two must be kept in step: a field drawn here that the
 * written form drops needs its reset there. The random draws share the caller's engine, so a run
 * follows from the seed and the order of the draws.
 */
#include "RandomAnnotation.h"

#include "document/AnnotationKeys.h"
#include "document/ValueRanges.h"

#include <type_traits>

namespace pictavo::test {

namespace {
using namespace annotation_keys;

// Holds a reference to the caller's engine, so each draw moves the caller's sequence on and the
// engine must outlive the Gen.
struct Gen {
    std::mt19937_64 &rng;

    bool coin(double p = 0.5) { return std::bernoulli_distribution(p)(rng); }
    std::int64_t integer(std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    }
    // Mixes awkward values with wide ones: 0, -0.0, a whole number and a tiny fraction come up one
    // time in six each, and the wide draw takes the remaining third. The limit bounds just that
    // wide draw, so number(1) can still return -73 from the whole-number case.
    double number(double limit = 1e6) {
        switch (integer(0, 5)) {
        case 0:
            return 0;
        case 1:
            // Compares equal to 0 but carries a sign, so it takes a different way through number
            // formatting than plain zero.
            return -0.0;
        case 2:
            return static_cast<double>(integer(-100, 100));
        case 3:
            return std::uniform_real_distribution<double>(-1, 1)(rng) * 1e-9;
        default:
            return std::uniform_real_distribution<double>(-limit, limit)(rng);
        }
    }
    // Joins up to six whole pieces, or none, which gives the empty string. The pieces hold
    // characters JSON must escape, text beyond ASCII, a surrogate pair in UTF-16, and é both as
    // one code point and as e with a combining accent. Those two look alike but compare unequal,
    // so a reader that normalised text would be noticed.
    QString text() {
        static const char *pieces[] = {"a", "Z",         " ", "\"", "\\",  "/",  "\n",  "日本語",
                                       "é", "e\xcc\x81", "😀", "\t", "<p>", "%@", "\x7f"};
        QString s;
        for (std::int64_t i = integer(0, 6); i > 0; --i)
            s += QString::fromUtf8(pieces[integer(0, std::size(pieces) - 1)]);
        return s;
    }
    // The braces fix the order of the two draws: x first, then y.
    QPointF point() { return {number(1e6), number(1e6)}; }
    std::size_t count() { return static_cast<std::size_t>(integer(0, 4)); }

    // Values by type; `limit` keeps numbers inside the reader's bounds for the row.
    template <class T> T make(Limit limit) {
        // The bound reaches the doubles; integers handle Limit::count by themselves below.
        // Optionals and lists pass the limit on to their elements, while the composite types
        // choose their own bounds.
        const double bound = limit == Limit::length ? 1e6 : limit == Limit::count ? 9999 : 1e9;
        if constexpr (std::is_same_v<T, bool>)
            return coin();
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return limit == Limit::count ? integer(-9999, 9999)
                                         : integer(INT64_MIN / 2, INT64_MAX / 2);
        else if constexpr (std::is_same_v<T, double>)
            return number(bound);
        else if constexpr (std::is_same_v<T, QString>)
            return text();
        else if constexpr (std::is_same_v<T, std::string>)
            return text().toStdString();
        else if constexpr (std::is_same_v<T, QPointF>)
            return point();
        else if constexpr (std::is_same_v<T, Color>)
            return Color::rgba(number(1), number(1), number(1), number(1));
        else if constexpr (std::is_same_v<T, Tool>)
            return static_cast<Tool>(integer(0, 21));
        else if constexpr (std::is_same_v<T, TextStyle>)
            return static_cast<TextStyle>(integer(0, 6));
        else if constexpr (std::is_same_v<T, QByteArray>) {
            // Any byte from 0 to 255 may appear, zero bytes included, so the data cannot be
            // handled as a C string.
            QByteArray b;
            for (std::int64_t i = integer(0, 9); i > 0; --i)
                b.append(static_cast<char>(integer(0, 255)));
            return b;
        } else if constexpr (std::is_same_v<T, AnimKeyframe>) {
            // The count drawn for params is an upper bound: two equal random names share one
            // entry, and a name may be empty.
            AnimKeyframe k;
            k.t = number();
            k.cx = number(1e6);
            k.cy = number(1e6);
            k.rotation = number();
            k.yaw = number();
            k.pitch = number();
            k.opacity = number(2);
            k.scale = number(100);
            for (std::size_t i = count(); i > 0; --i)
                k.params[text().toStdString()] = number();
            k.ease = static_cast<KeyframeEase>(integer(0, 3));
            if (coin())
                k.easeCP = make<std::vector<double>>(Limit::none);
            return k;
        } else if constexpr (std::is_same_v<T, AnimLoopSpec>)
            return AnimLoopSpec{number(), number(), coin(), number()};
        else if constexpr (std::is_same_v<T, TextStyleRun>) {
            // The length may be zero or negative. Each optional style is set half of the time;
            // italic draws a second coin for its value, so it is absent in half the runs, true in
            // a quarter and false in a quarter.
            TextStyleRun r;
            r.length = integer(-5, 50);
            if (coin())
                r.fontSize = number(1e3);
            if (coin())
                r.color = make<std::vector<double>>(Limit::none);
            if (coin())
                r.weight = number(1);
            if (coin())
                r.italic = coin();
            return r;
        } else if constexpr (std::is_same_v<T, VectorSubpath>) {
            // The three lists are drawn separately, so their lengths may differ, for example four
            // anchors with no tangents.
            return VectorSubpath{make<std::vector<QPointF>>(Limit::none),
                                 make<std::vector<QPointF>>(Limit::none),
                                 make<std::vector<QPointF>>(Limit::none), coin()};
        } else if constexpr (std::is_same_v<T, GradientStop>)
            return GradientStop{make<std::vector<double>>(Limit::none), number(1)};
        else if constexpr (std::is_same_v<T, MeshSpec>) {
            MeshSpec m;
            for (std::size_t i = count(); i > 0; --i)
                m.points.push_back({number(1), number(1), number(1), number(1), number(1)});
            m.sharpness = number(10);
            m.grain = number(1);
            m.angle = number(360);
            m.scale = number(3);
            m.swirl = number(5);
            m.swirlX = number(1);
            m.swirlY = number(1);
            return m;
        } else if constexpr (std::is_same_v<T, ShadowSpec>) {
            ShadowSpec s;
            s.type = static_cast<ShadowSpec::Kind>(integer(0, 6));
            s.color = make<std::vector<double>>(Limit::none);
            s.opacity = number(1);
            s.offsetX = number(100);
            s.offsetY = number(100);
            s.blur = number(100);
            s.spread = number(10);
            s.blend = coin() ? ShadowSpec::Blend::multiply : ShadowSpec::Blend::normal;
            s.knockout = coin();
            s.grain = number(1);
            s.contour = static_cast<ShadowSpec::Contour>(integer(0, 2));
            s.useGlobalLight = coin();
            s.taper = number(10);
            return s;
        } else if constexpr (std::is_same_v<T, SmartInvert>) {
            // Mode is 0 half of the time, the case in which expectedAfterRoundTrip puts the whole
            // struct back to its default. Sensitivity, region width and feather likewise take one
            // fixed value in half the draws.
            SmartInvert s;
            s.mode = coin() ? 0 : integer(1, 3);
            s.sensitivity = coin() ? 50 : number(300);
            s.minRegionWidth = coin() ? -1 : number(100);
            s.invertStyle = integer(0, 4);
            s.feather = coin() ? -1 : number(10);
            s.scope = integer(0, 2);
            if (coin())
                s.fixedColor = make<Color>(Limit::none);
            return s;
        } else if constexpr (requires {
                                 typename T::value_type;
                                 T{}.has_value();
                             }) {
            return coin() ? T(make<typename T::value_type>(limit)) : T();
        } else if constexpr (requires {
                                 typename T::value_type;
                                 T{}.size();
                             }) {
            // QString, std::string and QByteArray also have a value_type and a size, so their own
            // branches must stay ahead of this one.
            T list;
            for (std::size_t i = count(); i > 0; --i)
                list.push_back(make<typename T::value_type>(limit));
            return list;
        } else
            static_assert(sizeof(T) == 0, "no generator for this type");
    }
};
} // namespace

Annotation randomAnnotation(std::mt19937_64 &rng) {
    // A table row that names a field is drawn with a chance of 0.6 and otherwise keeps the
    // constructor's value. Marker rows carry no field and are skipped at compile time. A new row
    // is covered without a change here, unless its type has no branch in make, which stops the
    // build.
    Gen g{rng};
    Annotation a(Tool::select, {}, {}, {});
    forEachKey([&]<class R>(const R &row) {
        if constexpr (!std::is_same_v<R, Marker>) {
            using T = std::remove_cvref_t<decltype(a.*row.field)>;
            // Half the time keep the default, so omission rules and group switches get both
            // sides.
            if (g.coin(0.6))
                a.*row.field = g.template make<T>(row.limit);
        }
    });
    // Set apart from the table loop; expectedAfterRoundTrip clears it again, so this draw shows
    // that the model name does not come back.
    if (g.coin(0.3))
        a.mattingModel = g.text();
    // Sizes within what can be drawn, as every writer of annotations keeps them (the reader
    // brings others back into range: ValueRangesTest).
    ValueRanges::clamp(a);
    return a;
}

Annotation expectedAfterRoundTrip(const Annotation &a) {
    Annotation e = a;
    // Defaults come from an annotation with the same tool, points and colour, so a default that
    // depended on one of them would still be the right one.
    const Annotation d(a.tool, a.start, a.end, a.color);
    e.mattingModel.reset();
    // The two flags are derived from the head values: headStart 3 gives true whatever the random
    // flag was.
    e.arrowStartHead = a.headStart != 0;
    e.arrowEndHead = a.headEnd != 0;
    if (!a.magScope) {
        e.magMonitorStart = d.magMonitorStart;
        e.magMonitorEnd = d.magMonitorEnd;
    }
    if (a.htmlSource.isEmpty()) {
        e.htmlScale = d.htmlScale;
        e.htmlDuration = d.htmlDuration;
        e.htmlFPS = d.htmlFPS;
        e.htmlPadX = d.htmlPadX;
        e.htmlPadY = d.htmlPadY;
        e.htmlRenderW = d.htmlRenderW;
        e.htmlRenderH = d.htmlRenderH;
    }
    if (!a.clipAudioOn) {
        e.clipAudioVolume = d.clipAudioVolume;
        e.clipAudioFadeIn = d.clipAudioFadeIn;
        e.clipAudioFadeOut = d.clipAudioFadeOut;
        e.clipAudioMuted = d.clipAudioMuted;
        e.clipAudioSolo = d.clipAudioSolo;
        e.clipAudioRowH = d.clipAudioRowH;
    }
    // A negative start resets both ends, so -4 and 12 come back as -1 and -1. The negated
    // comparison would also hold for a NaN, which a plain "< 0" would not.
    if (!(a.videoSrcIn >= 0)) {
        e.videoSrcIn = -1;
        e.videoSrcOut = -1;
    }
    // With the mode at 0 the other settings are lost too, however they were drawn.
    if (a.smartInvert.mode == 0)
        e.smartInvert = d.smartInvert;
    return e;
}

} // namespace pictavo::test
