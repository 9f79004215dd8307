/*
 * Turns a JSON description of a web page's scene into canvas annotations and inserts them into the
 * document as one selected block. Each part yields a plate (fill, border, shadows), a text, or
 * both. They gather in one working list, and a record per part holds their indices and the
 * unscaled geometry that the animation step needs. Keyframes are added once all parts exist, then
 * compared with in-between samples from the page. Number checks and clamping come next, and the
 * commit is last, so a refusal at an earlier step leaves the document as it was.
 */
#include "canvas/automation/HTMLSceneApply.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/CLocaleFormat.h"
#include "canvas/automation/SceneStateHash.h"
#include "canvas/layout/FrameHelpers.h"
#include "document/ValueRanges.h"

#include <algorithm>
#include <cmath>

namespace pictavo::HTMLSceneApply {

namespace {

using json = nlohmann::json;
using Tuple = std::vector<double>;

// Compared with border widths after scaling to the canvas. Plate building and the border
// correction share it, so both agree on whether a part has a border.
constexpr double borderThreshold = 0.01;
constexpr std::int64_t ownStopsGradient = 1000000;
constexpr std::int64_t roundCorner = 1;

// Gives null for a value that is not an object as well as for a missing key, so readers can pass
// along whatever they found. The pointer refers into the given JSON and lasts only as long as that
// does.
const json *member(const json &object, const char *key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A whole number of a scene value, held inside the 64-bit range.
std::optional<std::int64_t> sceneWhole(const json &object, const char *key) {
    const auto v = sceneNumber(object, key);
    if (!v)
        return std::nullopt;
    // The clamp comes before the cast because converting a double outside the 64-bit range is
    // undefined; 9.0e18 lies just inside it. Fractions drop towards zero: 2.9 gives 2 and -2.9
    // gives -2.
    return static_cast<std::int64_t>(std::clamp(std::trunc(*v), -9.0e18, 9.0e18));
}

// Absent and unusable values both read as false, so a string or the number 2 counts as not set.
// Use sceneOptionalFlag where "not given" must differ from false.
bool sceneFlag(const json &object, const char *key) {
    const json *v = member(object, key);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    // A number bridges to a Boolean only as 0 or 1.
    const auto n = sceneNumber(v);
    return n && *n == 1;
}

// Keeps "not given" apart from false: a text run without its own italic value then inherits the
// block's, while an explicit false can override an italic block.
std::optional<bool> sceneOptionalFlag(const json &object, const char *key) {
    const json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_boolean())
        return v->get<bool>();
    const auto n = sceneNumber(v);
    if (n && (*n == 0 || *n == 1))
        return *n == 1;
    return std::nullopt;
}

// Numbers are not turned into text. An empty string is still a value, so callers that need visible
// text test for emptiness themselves.
std::optional<QString> sceneString(const json &object, const char *key) {
    const json *v = member(object, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

// The numbers of an array value, other elements skipped; empty for anything else.
Tuple sceneNumbers(const json *value) {
    Tuple out;
    if (!value || !value->is_array())
        return out;
    // Skipped elements close up: [1, "a", 3] gives two numbers, not three. Callers therefore test
    // the size of the result before they index it. Booleans count as 1 or 0.
    for (const json &e : *value)
        if (const auto n = sceneNumber(&e))
            out.push_back(*n);
    return out;
}

// An array whose elements are all objects; none otherwise.
const json *objectArray(const json &object, const char *key) {
    const json *v = member(object, key);
    if (!v || !v->is_array())
        return nullptr;
    // One element of another type rejects the whole list, not just that element. An empty array
    // passes and comes back non-null, so callers that need entries must also test for empty.
    for (const json &e : *v)
        if (!e.is_object())
            return nullptr;
    return v;
}

std::vector<double> rgbaOf(const Color &c) {
    return {c.red, c.green, c.blue, c.alpha};
}

// The font family of the page: its first entry without quotes; the generic system families
// give none, so the default font is used.
std::optional<QString> familyFrom(const QString &family) {
    // Just the first entry decides: "system-ui, Arial" gives none rather than Arial, since later
    // fallbacks are not looked at.
    const QStringList pieces = family.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QString first = pieces.front();
    const auto trimmable = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('"') || c == QLatin1Char('\'');
    };
    qsizetype from = 0, to = first.size();
    // Quotes and spaces are stripped in any mix. The from < to bound ends the scan on an entry
    // made of nothing else, which then comes out empty and gives none.
    while (from < to && trimmable(first.at(from)))
        ++from;
    while (to > from && trimmable(first.at(to - 1)))
        --to;
    first = first.mid(from, to - from);
    static const QStringList generic{"-apple-system", "system-ui",   "BlinkMacSystemFont",
                                     "sans-serif",    "serif",       "monospace",
                                     "ui-sans-serif", "ui-monospace"};
    if (first.isEmpty() || generic.contains(first))
        return std::nullopt;
    return first;
}

// Where a part's annotations came from, in the working lists of the conversion.
struct PartWork {
    // In page units, before the scene's scale factor; 1 when the scene gives no size.
    double w = 1, h = 1;
    // Runs parallel to isPlate: entry j of both describes the same annotation. The indices stay
    // valid because the list they point into only grows until the commit.
    std::vector<std::size_t> members; // into the new annotations: plate first, then text
    std::vector<bool> isPlate;
    QPointF textOffset;       // (tx, ty) unscaled; (0, 0) without text
    QPointF borderCorrection; // canvas points
    // The motion of the member the in-between samples are checked on (the plate when there is
    // one): its box, time range, loop and keyframes without their parameters. Where it is at a
    // time is where that member is, and it is far cheaper to evaluate: a keyframe holds every
    // animatable parameter, and the check evaluates each moving part at every sample.
    Annotation motion{Tool::rect, {}, {}, {}};
};

// The member of a part that the in-between samples are checked on: its plate when it has one.
std::size_t checkedMember(const PartWork &part) {
    const auto plateAt = std::find(part.isPlate.begin(), part.isPlate.end(), true);
    return plateAt != part.isPlate.end() ? std::size_t(plateAt - part.isPlate.begin()) : 0;
}

// Times are in seconds. The delay comes before the first cycle and is part of every keyframe's
// absolute time.
struct Loop {
    double period = 0, delay = 0, count = 0;
    bool alternate = false;
};

// Page to canvas: origin + s * page value, on both axes.
struct SceneMapping {
    QPointF origin;
    double s = 1;
};

// The keyframe centre of a part's annotation for a sample (x, y, scale).
QPointF expectedPoint(const SceneMapping &m, const PartWork &part, bool plate, double x, double y,
                      double scale) {
    // A plate is placed by its centre, and x, y are its top-left corner after scaling. With origin
    // 100, s 2, x 10, width 40 and scale 1.5 the centre is 100 + 2 * (10 + 30) = 180. The border
    // correction is already in canvas points, so it takes the part's scale but not s.
    if (plate)
        return {m.origin.x() + m.s * (x + scale * part.w / 2) + scale * part.borderCorrection.x(),
                m.origin.y() + m.s * (y + scale * part.h / 2) + scale * part.borderCorrection.y()};
    // A text is placed by its start point, not its centre, so no width or height enters here. The
    // offset inside the part grows with the part's scale.
    return {m.origin.x() + m.s * (x + scale * part.textOffset.x()),
            m.origin.y() + m.s * (y + scale * part.textOffset.y())};
}

// Serves the failure message alone: time and opacity of each key, such as "t0.50:1.00 t1.00:0.00".
std::string keyframeList(const Annotation &a) {
    std::string out;
    for (const AnimKeyframe &k : a.animKeys) {
        if (!out.empty())
            out += " ";
        out += cLocaleFormat("t%.2f:%.2f", k.t, k.opacity);
    }
    return out;
}

// Checks the keyframed annotations against the page's in-between samples; the first
// disagreement's message, or none.
std::optional<std::string> verifyMids(const json &mids, const SceneMapping &m, const Loop &loop,
                                      double tIn, const std::vector<PartWork> &parts,
                                      const std::vector<bool> &moving,
                                      const std::vector<Annotation> &made) {
    for (const json &mid : mids) {
        const double t = sceneNumber(mid, "t").value_or(0);
        // Must match the mapping that animate uses for its keyframe times. With tIn 2, delay 0.5,
        // period 4 and phase 0.25 the check happens at 3.5 seconds.
        const double tAbs = tIn + loop.delay + loop.period * t;
        const json *vals = member(mid, "vals");
        if (!vals || !vals->is_array() || vals->empty())
            continue;
        for (std::size_t i = 0; i < vals->size(); ++i) {
            // A part that does not move was given no keyframes and its motion copy is still the
            // empty default, so evaluating it would compare against nothing real. Values beyond
            // the last part are ignored.
            if (i >= parts.size() || !moving[i])
                continue;
            const Tuple v = sceneNumbers(&(*vals)[i]);
            // These tuples are x, y, scale, opacity. They lack the leading offset that the
            // keyframe samples carry, hence four numbers here and five there.
            if (v.size() < 4)
                continue;
            const double x = v[0], y = v[1], scale = v[2], opacity = v[3];
            const PartWork &part = parts[i];
            const std::size_t pick = checkedMember(part);
            const bool plate = part.isPlate[pick];
            const Annotation &stored = made[part.members[pick]];
            // Position and opacity come from the light motion copy; stroke settings and the key
            // list for messages come from the full annotation in stored.
            const Annotation now = part.motion.animated(tAbs);
            const QPointF e = expectedPoint(m, part, plate, x, y, scale);
            // Mirrors expectedPoint: centre for a plate, top-left for a text. The minimum of both
            // ends gives that corner whichever way round they lie.
            const QPointF n = plate ? (now.start + now.end) / 2
                                    : QPointF(std::min(now.start.x(), now.end.x()),
                                              std::min(now.start.y(), now.end.y()));
            // Grows with the scene scale: at s 2 a plate may be off by 3.5 and a text by 6.5 on
            // each axis.
            const double tolerance = plate ? 1.5 * m.s + 0.5 : 3 * m.s + 0.5;
            // Written as "not within" rather than "beyond", because every comparison with NaN is
            // false: a NaN position fails the check instead of passing it.
            if (!(std::fabs(n.x() - e.x()) <= tolerance) ||
                !(std::fabs(n.y() - e.y()) <= tolerance))
                return cLocaleFormat("verification failed: part %d center off (%.1f, %.1f)px at "
                                     "phase %.2f",
                                     int(i), n.x() - e.x(), n.y() - e.y(), t);
            if (plate) {
                // Width alone is compared, not height. Bit 8 is the left border and bit 2 the
                // right one, the same bits that makePlate uses.
                double expected = m.s * part.w;
                if (stored.strokeEnabled) {
                    if (stored.strokeEdges & 8)
                        expected -= stored.lineWidth;
                    if (stored.strokeEdges & 2)
                        expected -= stored.lineWidth;
                }
                // A width that the borders reduce to 1 or less counts as 1, so the expected size
                // is then just the scale.
                expected = expected > 1 ? expected * scale : scale;
                // A relative error means little on tiny boxes: half a unit off a width of 4 is
                // already 12.5%, far past the 3% limit.
                if (expected > 4) {
                    const double error =
                        std::fabs(std::fabs(now.end.x() - now.start.x()) - expected) / expected;
                    if (!(error <= 0.03))
                        return cLocaleFormat("verification failed: part %d size off %.1f%% at "
                                             "phase %.2f",
                                             int(i), error * 100, t);
                }
            }
            if (!(std::fabs(now.opacity - opacity) <= 0.02))
                return cLocaleFormat(
                    "verification failed: part %d opacity at phase %.2f (native %.3f vs css "
                    "%.3f; tAbs %.2f keys %s tIn %.2f)",
                    int(i), t, now.opacity, opacity, tAbs, keyframeList(stored).c_str(),
                    stored.animTIn);
        }
    }
    return std::nullopt;
}

// Keyframes and loops for the moving parts, then the check against the page's in-between
// samples; the first refusal's message, or none.
std::optional<std::string> animate(const json &anim, const SceneMapping &m, double tIn,
                                   std::vector<PartWork> &parts, std::vector<Annotation> &made) {
    Loop loop;
    loop.period = sceneNumber(anim, "period").value_or(0);
    loop.delay = std::max(0.0, sceneNumber(anim, "delay").value_or(0));
    loop.count = sceneNumber(anim, "count").value_or(0);
    loop.alternate = sceneFlag(anim, "alternate");
    // A missing period was read as 0 and is refused here. The lower bound is exclusive and the
    // upper inclusive, so exactly 30 passes.
    if (!(loop.period > 0.01 && loop.period <= 30))
        return "animation period out of range (0.01..30s)";
    const Tuple offsets = sceneNumbers(member(anim, "offsets"));
    std::vector<QString> easings;
    if (const json *e = member(anim, "easings"); e && e->is_array())
        for (const json &text : *e)
            if (text.is_string())
                easings.push_back(QString::fromStdString(text.get<std::string>()));
    const json *samples = member(anim, "samples");
    // Offsets that are not numbers were dropped while reading, so a bad offset shows up here as a
    // count mismatch. At least two samples are needed for any motion.
    if (!samples || !samples->is_array() || samples->size() != offsets.size() ||
        samples->size() < 2)
        return "bad animation samples";
    // rows[k][i]: part i's (offset, x, y, scale, opacity) at offset k.
    std::vector<std::vector<Tuple>> rows;
    rows.reserve(samples->size());
    for (const json &sample : *samples) {
        // From here on index i means the same part in each row, in parts and in moving. Together
        // with the five-number test below, this is what allows rows to be indexed without further
        // checks, here and in partMoves.
        if (!sample.is_array() || sample.size() != parts.size())
            return "sample/part mismatch";
        std::vector<Tuple> row;
        row.reserve(sample.size());
        for (const json &element : sample) {
            Tuple tuple = sceneNumbers(&element);
            if (tuple.size() < 5)
                return "bad sample tuple";
            row.push_back(std::move(tuple));
        }
        rows.push_back(std::move(row));
    }
    std::vector<bool> moving(parts.size(), false);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        moving[i] = partMoves(rows, i);
        if (!moving[i])
            continue;
        PartWork &part = parts[i];
        // Coarser than the 0.002 limit in partMoves: a part with a steady scale of 1.005 gets
        // keyframes, yet does not count as scaling, so its font size is not animated.
        const bool scales = std::any_of(rows.begin(), rows.end(), [i](const auto &row) {
            return std::fabs(row[i][3] - 1) > 0.01;
        });
        for (std::size_t j = 0; j < part.members.size(); ++j) {
            Annotation &a = made[part.members[j]];
            const bool plate = part.isPlate[j];
            // Scaling a text animates a single font size, while runs can carry sizes of their own.
            // This refuses the whole scene, not just the part.
            if (!plate && !a.textRuns.empty() && scales)
                return "scale animation on partial-styled text (runs) is not convertible";
            // Every keyframe starts from the annotation as it is; its parameters are the same
            // for all of them (but a text's font size), so they are taken once.
            AnimKeyframe base = a.makeKeyframe(0, 1);
            const std::map<std::string, double> params = std::move(base.params);
            // A moved-from map is left in an unspecified state, so it is emptied explicitly before
            // base is copied into every keyframe.
            base.params.clear();
            // Two lists with the same times and places: keys, with all parameters, goes to the
            // annotation; bare, without them, goes to the motion copy that the check evaluates.
            std::vector<AnimKeyframe> keys, bare;
            keys.reserve(rows.size());
            bare.reserve(rows.size());
            for (std::size_t k = 0; k < rows.size(); ++k) {
                const double x = rows[k][i][1], y = rows[k][i][2], scale = rows[k][i][3];
                const double opacity = rows[k][i][4];
                AnimKeyframe key = base;
                key.t = tIn + loop.delay + loop.period * offsets[k];
                const QPointF c = expectedPoint(m, part, plate, x, y, scale);
                key.cx = c.x();
                key.cy = c.y();
                // A text block's scale animates its font size, not a geometric scale.
                key.scale = plate ? scale : 1;
                key.opacity = std::clamp(opacity, 0.0, 1.0);
                // The easing list may be shorter than the samples. A keyframe with no entry, or
                // with one that easeCP gives nothing for, keeps the easing of the base keyframe.
                if (k < easings.size())
                    if (auto cp = SceneStateHash::easeCP(easings[k]))
                        key.easeCP = std::move(cp);
                // Must come before the parameters are filled in, or the motion copy would carry
                // them too.
                bare.push_back(key);
                key.params = params;
                // The annotation's font size already includes the scene scale, so s is not applied
                // again. Size 16 at s 2 is stored as 32, and a sample scale of 1.5 gives 48.
                if (!plate)
                    key.params["fontSize"] = scale * a.fontSize;
                keys.push_back(std::move(key));
            }
            if (j == checkedMember(part)) {
                part.motion = Annotation(a.tool, a.start, a.end, a.color);
                part.motion.animTIn = a.animTIn;
                part.motion.animKeys = std::move(bare);
                // AnimLoopSpec takes period, count, alternate, delay, which is not the field order
                // of Loop, so the values are passed one by one.
                part.motion.animLoop =
                    AnimLoopSpec{loop.period, loop.count, loop.alternate, loop.delay};
            }
            // The font size follows its keyframes only as an animated parameter.
            if (!plate && scales)
                a.animatedParams.push_back("fontSize");
            a.animKeys = std::move(keys);
            a.animLoop = AnimLoopSpec{loop.period, loop.count, loop.alternate, loop.delay};
        }
    }
    // In-between samples are optional: without a list made up of objects the keyframes are
    // accepted unchecked.
    if (const json *mids = objectArray(anim, "mids"))
        return verifyMids(*mids, m, loop, tIn, parts, moving, made);
    return std::nullopt;
}

// Inserts the converted annotations as one change and selects them (see debugApplyHTMLScene).
SceneApplyResult commit(CanvasView &view, std::vector<Annotation> made,
                        std::optional<std::int64_t> replacing, const QString &originHTML,
                        bool grouped, bool recordingUndo, std::optional<std::int64_t> insertBelow) {
    CanvasDocument &doc = view.document();
    // Comes before the first change to the document, so that the recorded step holds the state
    // from before the insertion.
    if (recordingUndo)
        view.recordUndo();
    std::int64_t group = 0;
    // The new group takes the highest id in use plus one, counted before any replaced annotation
    // is removed. Ungrouped annotations keep the id they have, and the result reports 0.
    if (grouped) {
        for (const Annotation &a : doc.annotations())
            group = std::max(group, a.groupID);
        group += 1;
        for (Annotation &a : made)
            a.groupID = group;
    }
    try {
        json record = {{"origin", originHTML.toStdString()},
                       {"hash", SceneStateHash::sceneStateHash(made)},
                       {"profileVersion", 1}};
        const std::string text = record.dump();
        // The record goes on the first annotation only, and after the hash was taken, so the hash
        // does not cover the record itself. The list cannot be empty: each accepted part added at
        // least one annotation.
        made.front().htmlProvenanceData = QByteArray(text.data(), qsizetype(text.size()));
    } catch (const json::exception &) {
        // An origin that is no valid UTF-8 cannot be recorded: the group then regenerates.
    }
    const auto count = std::int64_t(doc.annotations().size());
    // A reference, so the adjustments below write straight into the document's framing.
    std::int64_t &cardLayer = doc.framing.cardLayerIndex;
    std::int64_t at = count;
    std::vector<Annotation> list = doc.annotations();
    // A valid replacing index wins and insertBelow is then ignored. If it is out of range,
    // insertBelow is tried, and failing that the block goes on top at the end of the list. Both
    // are tested against the count before removal.
    if (replacing && *replacing >= 0 && *replacing < count) {
        list.erase(list.begin() + *replacing);
        doc.setAnnotations(list);
        if (*replacing < cardLayer)
            cardLayer -= 1;
        at = *replacing;
    } else if (insertBelow && *insertBelow >= 0 && *insertBelow < count) {
        at = *insertBelow;
    }
    const auto n = std::int64_t(made.size());
    // Keeps the card between the same neighbours. With the card at 3, replacing index 1 by two
    // annotations first lowers it to 2, then 1 < 2 raises it to 4. A block inserted exactly at the
    // card's index goes above it and leaves the index alone.
    if (at < cardLayer)
        cardLayer += n;
    list.insert(list.begin() + at, std::make_move_iterator(made.begin()),
                std::make_move_iterator(made.end()));
    doc.setAnnotations(std::move(list));
    std::set<std::int64_t> selection;
    SceneApplyResult result;
    for (std::int64_t i = at; i < at + n; ++i) {
        selection.insert(i);
        result.indices.push_back(i);
    }
    result.groupID = group;
    // The selection notification is sent once, after the style update.
    auto notify = std::move(doc.onSelectionChanged);
    // Moving from a std::function leaves it unspecified, not surely empty. Clearing it is what
    // keeps setSelection from sending the notification early.
    doc.onSelectionChanged = nullptr;
    doc.setSelection(std::move(selection));
    // Put back before the calls below, which may use it; the explicit call at the end then stands
    // in for the one held back.
    doc.onSelectionChanged = std::move(notify);
    view.refresh();
    if (view.pointer().onStyleLiveUpdate)
        view.pointer().onStyleLiveUpdate();
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
    return result;
}

SceneApplyResult failed(std::string message) {
    SceneApplyResult r;
    r.error = std::move(message);
    return r;
}

} // namespace

// Numbers read here are finite or absent, so the arithmetic starts from finite values. Products
// with the scale can still overflow, which the check before the commit catches. Booleans become 1
// or 0; strings give none.
std::optional<double> sceneNumber(const json *value) {
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>() ? 1.0 : 0.0;
    if (!value->is_number())
        return std::nullopt;
    const double v = value->get<double>();
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> sceneNumber(const json &object, const char *key) {
    return sceneNumber(member(object, key));
}

// Needs at least three numeric entries; alpha defaults to 1 when the fourth is missing.
std::optional<Color> sceneColour(const json &object, const char *key) {
    const Tuple n = sceneNumbers(member(object, key));
    if (n.size() < 3)
        return std::nullopt;
    return Color::rgba(n[0], n[1], n[2], n.size() > 3 ? n[3] : 1);
}

// The position and size arrive in canvas units, whereas lengths read from the part itself (border,
// radii, shadows) are still in page units and are multiplied by s here. No result means that the
// part has nothing to paint.
std::optional<Annotation> makePlate(const json &part, double px, double py, double pw, double ph,
                                    double opacity, double s) {
    const double bw = s * sceneNumber(part, "borderW").value_or(0);
    const bool bordered = bw > borderThreshold;
    const std::optional<Color> bg = sceneColour(part, "bg");
    const json *grad = member(part, "grad");
    if (grad && !grad->is_object())
        grad = nullptr;
    const json *shadows = objectArray(part, "shadows");
    std::optional<Tuple> radii;
    if (const json *r = member(part, "radii"); r && r->is_array()) {
        radii = sceneNumbers(r);
        for (double &v : *radii)
            v *= s;
    }
    if (!bg && !grad && !bordered && (!shadows || shadows->empty()))
        return std::nullopt;
    const std::optional<std::int64_t> edges = sceneWhole(part, "borderEdges");
    // Edge bits are 1 top, 2 right, 4 bottom, 8 left. The box shrinks by the border on each named
    // side: x 10, width 100 and a border of 4 on the left give x 14, width 96.
    double x = px, y = py, w = pw, h = ph;
    if (bordered && edges) {
        if (*edges & 1) {
            y += bw;
            h -= bw;
        }
        if (*edges & 4)
            h -= bw;
        if (*edges & 8) {
            x += bw;
            w -= bw;
        }
        if (*edges & 2)
            w -= bw;
    }
    Annotation a(Tool::rect, QPointF(x, y), QPointF(x + w, y + h), Color::rgba(0, 0, 0));
    a.filled = bg.has_value();
    // Gradient
    std::vector<GradientStop> stops;
    if (grad)
        if (const json *list = objectArray(*grad, "stops"))
            for (const json &stop : *list)
                if (const auto c = sceneColour(stop, "color"))
                    stops.push_back(GradientStop{
                        rgbaOf(*c), std::clamp(sceneNumber(stop, "loc").value_or(0), 0.0, 1.0)});
    // A gradient with fewer than two readable stops is dropped and the plain fill is used. Two
    // stops can only have come from grad, so it is not null inside this branch.
    if (stops.size() >= 2) {
        a.fillGradientStops = std::move(stops);
        a.fillGradient = ownStopsGradient;
        a.fillKind = 1;
        a.filled = true;
        // CSS angles run clockwise from "to top"; 180 (downwards) is the native 90.
        const auto angle = sceneNumber(*grad, "angle");
        // Without an angle the gradient runs downwards, as in CSS. An angle of 90 becomes 0, and 0
        // becomes -90.
        a.gradientAngle = angle ? *angle - 90 : 90;
    } else {
        a.fillGradient = -1;
        a.fillKind = 0;
        a.gradientAngle = 0;
    }
    // Stroke
    if (bordered) {
        a.color = sceneColour(part, "borderColor").value_or(Color::rgba(0, 0, 0));
        a.strokeEnabled = true;
        a.strokeEdges = edges.value_or(15);
        a.lineWidth = bw;
    } else {
        // Without a border the main colour takes the background instead, and the remaining stroke
        // fields get fixed values while the stroke is off.
        a.color = bg.value_or(Color::rgba(0, 0, 0));
        a.strokeEnabled = false;
        a.strokeEdges = 15;
        a.lineWidth = 3;
    }
    // Corners: the radii of the border box less the border, inside which the fill lies.
    const double inset = bordered ? bw : 0;
    // Stays in force unless the scene gives exactly four readable radii.
    a.cornerRadius = 3;
    if (radii && radii->size() == 4) {
        const Tuple &r = *radii;
        // Neighbours within half a canvas unit count as equal, and the first radius then stands
        // for all four. A radius of 12 with a border of 4 gives 8; a radius smaller than the
        // border gives 0.
        if (std::fabs(r[0] - r[1]) < 0.5 && std::fabs(r[1] - r[2]) < 0.5 &&
            std::fabs(r[2] - r[3]) < 0.5) {
            a.cornerRadius = std::max(0.0, r[0] - inset);
        } else {
            for (double v : r)
                a.cornerRadii.push_back(std::max(0.0, v - inset));
            a.cornerStyles = {roundCorner, roundCorner, roundCorner, roundCorner};
        }
    }
    // Outer shadows; inset ones have no native form.
    if (shadows)
        for (const json &sh : *shadows) {
            if (sceneFlag(sh, "inset"))
                continue;
            ShadowSpec spec;
            // The colour's alpha becomes the shadow's opacity. A shadow without a readable colour
            // keeps the defaults of ShadowSpec.
            if (const auto c = sceneColour(sh, "color")) {
                spec.color = {c->red, c->green, c->blue};
                spec.opacity = c->alpha;
            }
            spec.offsetX = s * sceneNumber(sh, "ox").value_or(0);
            spec.offsetY = s * sceneNumber(sh, "oy").value_or(0);
            spec.blur = s * sceneNumber(sh, "blur").value_or(0);
            spec.spread = s * sceneNumber(sh, "spread").value_or(0);
            a.shadows.push_back(std::move(spec));
        }
    a.fillColor = bg;
    a.opacity = opacity;
    a.strokeGradient = -1;
    a.strokeGradientStops.clear();
    return a;
}

// Each row is compared with the first, not with the one before, so a slow drift still adds up to
// motion. Scale is compared with 1 because the static annotation is built at scale 1: a constant
// 1.2 needs keyframes too. Each row must hold five numbers for part i.
bool partMoves(const std::vector<std::vector<Tuple>> &rows, std::size_t i) {
    if (rows.empty())
        return false;
    const Tuple &first = rows.front()[i];
    for (const auto &row : rows) {
        const Tuple &v = row[i];
        if (std::fabs(v[1] - first[1]) > 0.05 || std::fabs(v[2] - first[2]) > 0.05 ||
            std::fabs(v[3] - 1) > 0.002 || std::fabs(v[4] - first[4]) > 0.004)
            return true;
    }
    return false;
}

namespace {

Annotation makeUnwrappedText(const json &text, double px, double py, double opacity, double s) {
    const double tx = sceneNumber(text, "tx").value_or(0);
    const double ty = sceneNumber(text, "ty").value_or(0);
    double size = sceneNumber(text, "size").value_or(16);
    // The size is the divisor for the letter spacing below, so it is held to at least 1.
    if (size <= 1)
        size = 1;
    const Color colour = sceneColour(text, "color").value_or(Color::rgba(0, 0, 0));
    // Start and end are the same point; no extent is derived from the scene here.
    const QPointF at(px + s * tx, py + s * ty);
    Annotation a(Tool::text, at, at, colour);
    a.text = sceneString(text, "content").value_or(QString());
    a.fontSize = s * size;
    a.opacity = opacity;
    a.filled = false;
    const double weight = sceneNumber(text, "weight").value_or(400);
    a.fontWeight = FrameHelpers::nsWeight(weight);
    a.isItalic = sceneFlag(text, "italic");
    a.fontFamily = familyFrom(sceneString(text, "family").value_or(QString()));
    // Letter spacing is stored in ems of the unscaled size.
    a.letterSpacing = sceneNumber(text, "letter").value_or(0) / size;
    a.textAlign = sceneWhole(text, "align").value_or(0);
    const json *runs = member(text, "runs");
    // A single run covers the whole block, so the block's own style is enough.
    if (!runs || !runs->is_array() || runs->size() < 2)
        return a;
    std::vector<TextStyleRun> out;
    bool overrides = false;
    for (const json &r : *runs) {
        TextStyleRun run;
        run.length = sceneWhole(r, "len").value_or(0);
        // A run stores only what differs from the block. The comparison is in page units and the
        // stored value in canvas units: a run of 20 in a block of 16 at s 2 is stored as 40.
        if (const auto v = sceneNumber(r, "size"); v && std::fabs(*v - size) > 0.01)
            run.fontSize = s * *v;
        if (const auto v = sceneNumber(r, "weight"); v && std::fabs(*v - weight) > 1.0)
            run.weight = FrameHelpers::nsWeight(*v);
        if (const auto v = sceneOptionalFlag(r, "italic"); v && *v != a.isItalic)
            run.italic = *v;
        if (const auto c = sceneColour(r, "color"); c && !(*c == colour))
            run.color = rgbaOf(*c);
        overrides = overrides || run.fontSize || run.weight || run.italic || run.color;
        out.push_back(std::move(run));
    }
    // Runs that change nothing are dropped. This matters later: a text with runs is refused when
    // its scale is animated, and it gets line feeds instead of a wrap width.
    if (overrides)
        a.textRuns = std::move(out);
    return a;
}

// A block the page wrapped keeps its lines. Plain text wraps at the width of the block's content
// box, so that it reflows when edited as the page's would; styled runs, which the text layout does
// not wrap, keep the page's own line starts as line feeds (a space before a line start becomes
// the feed, else one is inserted and the run before it lengthened).
void keepWrappedLines(Annotation &a, const json &text, double px, double s) {
    const json *breaks = member(text, "breaks");
    const auto width = sceneNumber(text, "wrapW");
    if (!breaks || !breaks->is_array() || breaks->empty() || !width || !std::isfinite(*width))
        return;
    if (a.textRuns.empty()) {
        // A content box this narrow on the canvas is not used, and the text stays unwrapped.
        if (s * *width <= 1)
            return;
        a.textWrapWidth = s * *width;
        // The wrap box starts at its own left edge, measured from the part, and this replaces the
        // x taken from tx. The vertical position stays.
        if (const auto left = sceneNumber(text, "wrapX"); left && std::isfinite(*left)) {
            a.start.setX(px + s * *left);
            a.end.setX(a.start.x());
        }
        return;
    }
    std::vector<int> starts;
    for (const json &b : *breaks)
        if (b.is_number_integer() && b.get<std::int64_t>() > 0 &&
            b.get<std::int64_t>() < a.text.size())
            starts.push_back(int(b.get<std::int64_t>()));
    // Working from the last break to the first keeps the earlier positions valid, since an
    // insertion shifts only what follows it. Duplicates would insert two feeds at one place, so
    // they are removed. The filter above keeps positions strictly inside the text, so at - 1 and
    // at both exist.
    std::sort(starts.begin(), starts.end(), std::greater<>());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (const int at : starts) {
        if (a.text[at - 1] == QLatin1Char('\n') || a.text[at] == QLatin1Char('\n'))
            continue;
        // Replacing the space keeps the text length, so the run lengths need no change.
        if (a.text[at - 1] == QLatin1Char(' ')) {
            a.text[at - 1] = QLatin1Char('\n');
            continue;
        }
        a.text.insert(at, QLatin1Char('\n'));
        std::int64_t covered = 0;
        for (TextStyleRun &run : a.textRuns) {
            covered += run.length;
            // Equality counts, so a feed at a run boundary belongs to the run before it. With runs
            // of 4 and 6 and a break at 4, the first becomes 5 and the total again matches the
            // text.
            if (covered >= at) {
                ++run.length;
                break;
            }
        }
    }
}

} // namespace

// Wrapping comes second because it depends on whether the text ended up with styled runs.
Annotation makeText(const json &text, double px, double py, double opacity, double s) {
    Annotation a = makeUnwrappedText(text, px, py, opacity, s);
    keepWrappedLines(a, text, px, s);
    return a;
}

SceneApplyResult debugApplyHTMLScene(CanvasView &view, const json &scene, QPointF contentOrigin,
                                     double scaleFactor, double tIn, double tOut,
                                     std::optional<std::int64_t> replacing,
                                     const QString &originHTML, bool grouped, bool recordingUndo,
                                     std::optional<std::int64_t> insertBelow) {
    const json *partList = objectArray(scene, "parts");
    if (!partList || partList->empty())
        return failed("no convertible parts");
    const SceneMapping m{contentOrigin, scaleFactor};
    const double s = scaleFactor;
    std::vector<Annotation> made;
    std::vector<PartWork> parts;
    parts.reserve(partList->size());
    for (const json &p : *partList) {
        PartWork work;
        const double x = sceneNumber(p, "x").value_or(0), y = sceneNumber(p, "y").value_or(0);
        work.w = sceneNumber(p, "w").value_or(1);
        work.h = sceneNumber(p, "h").value_or(1);
        const double opacity = std::clamp(sceneNumber(p, "opacity").value_or(1), 0.0, 1.0);
        const double px = m.origin.x() + s * x, py = m.origin.y() + s * y;
        // The plate is added before the text, which gives the text the higher index in the list.
        if (auto plate = makePlate(p, px, py, s * work.w, s * work.h, opacity, s)) {
            work.members.push_back(made.size());
            work.isPlate.push_back(true);
            made.push_back(std::move(*plate));
        }
        const json *text = member(p, "text");
        const auto content = text ? sceneString(*text, "content") : std::nullopt;
        // A part of another kind, or one without a kind, can still give a plate, but its text is
        // ignored.
        if (sceneString(p, "kind") == QStringLiteral("text") && content && !content->isEmpty()) {
            work.members.push_back(made.size());
            work.isPlate.push_back(false);
            made.push_back(makeText(*text, px, py, opacity, s));
            // Kept unscaled, because expectedPoint applies the scene scale itself.
            work.textOffset =
                QPointF(sceneNumber(*text, "tx").value_or(0), sceneNumber(*text, "ty").value_or(0));
        }
        if (work.members.empty())
            return failed("a part produced no annotation (empty text without paint)");
        const double R = s * sceneNumber(p, "borderW").value_or(0);
        const auto edges = sceneWhole(p, "borderEdges");
        // Borders on some sides only move the plate's centre away from the box's centre. A left
        // border of 4 shifts x by 4 and narrows the width by 4, so the centre moves by (4 - 0) / 2
        // = 2. With all four sides the shifts cancel, so 15 is skipped.
        if (R > borderThreshold && edges && *edges != 15) {
            const auto side = [&](int bit) { return (*edges & bit) ? R : 0.0; };
            work.borderCorrection = QPointF((side(8) - side(2)) / 2, (side(1) - side(4)) / 2);
        }
        parts.push_back(std::move(work));
    }
    // Set before animate, which copies the start time into the motion copy and builds its
    // keyframes from these annotations.
    for (Annotation &a : made) {
        a.animTIn = tIn;
        a.animTOut = tOut;
    }
    if (const json *anim = member(scene, "anim"); anim && anim->is_object())
        if (auto error = animate(*anim, m, tIn, parts, made))
            return failed(std::move(*error));
    // The document refuses values that are not finite (huge scene lengths times the scale) and
    // holds the others to their ranges: both before the hash is taken, so that the refusal
    // comes before any change and the provenance hashes what is stored.
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (const auto key = ValueRanges::firstNonFinite(made[i]))
            return failed(cLocaleFormat("annotation %d of the scene has a value that is not a "
                                        "finite number (%s)",
                                        int(i), std::string(*key).c_str()));
        ValueRanges::clamp(made[i]);
    }
    return commit(view, std::move(made), replacing, originHTML, grouped, recordingUndo,
                  insertBelow);
}

} // namespace pictavo::HTMLSceneApply
