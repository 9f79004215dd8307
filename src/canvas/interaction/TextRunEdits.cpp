/*
 * Edits the style runs of text annotations: sets them, splits a text into one annotation per run,
 * or joins several texts into one with runs. The functions check their input first and return a
 * message on refusal, so a refused call leaves no undo step and no change. Split and merge place
 * their results by the baseline of the drawn line, not by the annotation's corner, because sizes
 * can differ. Both then shift the keyframes, rebuild the annotation list, correct the card's layer
 * index and select the result.
 */
#include "canvas/interaction/TextRunEdits.h"

#include "canvas/interaction/TextRunGuard.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/state/CanvasDocument.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <set>

namespace pictavo::TextRunEdits {

namespace {

// Where a text's first line sits: the drawn line starts at start + pad and its baseline lies one
// ascent below start.y + padY.
struct LinePlace {
    double x = 0;
    double baseline = 0;
    double padX = 0, padY = 0, ascent = 0;
    TextMetrics metrics;
};

LinePlace linePlace(TextEditingSession &session, const Annotation &a) {
    LinePlace p;
    p.metrics = session.textMetrics(a);
    p.padX = p.metrics.padX;
    p.padY = p.metrics.padY;
    // An ascent of zero or less means the metrics supplied none, so the font's own ascender stands
    // in.
    p.ascent = p.metrics.ascent > 0 ? p.metrics.ascent : TextLineSetting::ascender(p.metrics.font);
    p.x = a.start.x() + p.padX;
    p.baseline = a.start.y() + p.padY + p.ascent;
    return p;
}

// Puts `a` so that its line starts at x and sits on `baseline`.
void placeOnBaseline(TextEditingSession &session, Annotation &a, double x, double baseline) {
    // Measures `a` as it now is, so its text, size, weight and italic must be final before the
    // call. For baseline 100 and padY 4, an ascent of 20 puts start.y at 76 and one of 30 puts it
    // at 66, and both lines still rest on 100.
    const LinePlace own = linePlace(session, a);
    const QPointF at(x - own.padX, baseline - own.padY - own.ascent);
    a.start = at;
    a.end = at;
}

// Keyframes hold their own centre, so moving the annotation alone would leave its animation at the
// old place. A sizeFactor of 0 means that fontSize keys stay as they are.
void moveKeyframes(Annotation &a, QPointF delta, double sizeFactor) {
    for (AnimKeyframe &k : a.animKeys) {
        k.cx += delta.x();
        k.cy += delta.y();
        if (const auto it = k.params.find("fontSize"); it != k.params.end() && sizeFactor > 0)
            it->second *= sizeFactor;
    }
}

bool hasFontSizeKey(const Annotation &a) {
    return std::any_of(a.animKeys.begin(), a.animKeys.end(),
                       [](const AnimKeyframe &k) { return k.params.count("fontSize") > 0; });
}

std::optional<Color> runColor(const TextStyleRun &run) {
    // Fewer than three components count as no colour, so the caller keeps the text's own. A
    // missing fourth component means full opacity.
    if (!run.color || run.color->size() < 3)
        return std::nullopt;
    const auto &c = *run.color;
    return Color::rgba(c[0], c[1], c[2], c.size() >= 4 ? c[3] : 1);
}

void selectPieces(CanvasDocument &doc, std::set<std::int64_t> selection) {
    doc.setSelection(std::move(selection));
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
}

bool validIndex(const CanvasDocument &doc, std::int64_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < doc.annotations().size();
}

} // namespace

std::string setTextRuns(CanvasDocument &doc, std::int64_t index,
                        const std::vector<TextStyleRun> &runs) {
    if (!validIndex(doc, index))
        return "bad index";
    Annotation a = doc.annotations()[static_cast<std::size_t>(index)];
    if (a.tool != Tool::text)
        return "not a text annotation";
    // An empty list skips these checks, so runs can be cleared on vertical, path-following or
    // wrapped text as well.
    if (!runs.empty()) {
        if (a.vertical || a.textPathMode != 0 || a.textWrapWidth > 1)
            return "text runs are not available on vertical / path-following / wrapped "
                   "(textWrapWidth) text";
        std::int64_t sum = 0;
        // Lengths count UTF-16 units, as QString's size does, and a negative one adds nothing.
        for (const TextStyleRun &run : runs)
            sum += std::max<std::int64_t>(run.length, 0);
        if (sum != a.text.size())
            return "runs must cover the whole text exactly: sum(len)=" + std::to_string(sum) +
                   " but the text is " + std::to_string(a.text.size()) + " UTF-16 units";
    }
    doc.recordUndo();
    a.textRuns = runs;
    doc.replaceAnnotation(static_cast<std::size_t>(index), std::move(a));
    return {};
}

SplitResult splitTextByRuns(CanvasDocument &doc, TextEditingSession &session, std::int64_t index) {
    if (!validIndex(doc, index))
        return {{}, "bad index"};
    // A copy, not a reference: it stays valid when the document's list is replaced near the end.
    const Annotation a = doc.annotations()[static_cast<std::size_t>(index)];
    if (const auto refusal = TextRunGuard::splitMergeGuard(a))
        return {{}, *refusal};
    const std::vector<TextStyleRun> runs = a.normalizedTextRuns();
    if (runs.size() < 2)
        return {{}, "the text has no partial styles (runs) to split"};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, a.text);
    std::int64_t boundary = 0;
    std::set<double> sizes;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        sizes.insert(runs[i].fontSize.value_or(a.fontSize));
        boundary += runs[i].length;
        // The end of the last run is the end of the text, so just the boundaries between runs are
        // tested. A cut inside a combined emoji would leave two broken pieces.
        if (i + 1 == runs.size())
            break;
        graphemes.setPosition(static_cast<qsizetype>(boundary));
        if (boundary < a.text.size() && !graphemes.isAtBoundary())
            return {{}, "a run boundary splits a grapheme cluster (emoji/combining mark)"};
    }
    // The baseline lies one ascent below the start, so animating the size moves it further for a
    // larger piece than for a smaller one. With a single size the pieces move alike.
    if (sizes.size() > 1 && hasFontSizeKey(a))
        return {{},
                "mixed run sizes with a fontSize animation cannot keep a shared baseline "
                "after splitting"};
    const LinePlace line = linePlace(session, a);
    const StyledLine styled = line.metrics.attrLines && !line.metrics.attrLines->empty()
                                  ? line.metrics.attrLines->front()
                                  : StyledLine{a.text, {}};
    // Offsets are measured on the whole styled line, not on separate pieces, so a piece starts
    // where its first character was drawn. The plain text is used when the metrics bring no styled
    // line.
    const std::vector<double> carets =
        TextLineSetting::caretOffsets(styled, TextLayout::textAttrs(line.metrics.font));
    std::vector<Annotation> pieces;
    std::int64_t offset = 0;
    for (const TextStyleRun &run : runs) {
        // The start is kept and the offset advanced before empty runs are skipped, so the next run
        // still begins at the right character.
        const std::int64_t o = offset;
        offset += run.length;
        if (run.length <= 0)
            continue;
        Annotation piece = a;
        piece.text = a.text.mid(static_cast<qsizetype>(o), static_cast<qsizetype>(run.length));
        piece.textRuns.clear();
        piece.fontSize = run.fontSize.value_or(a.fontSize);
        if (const auto color = runColor(run))
            piece.color = *color;
        piece.fontWeight = run.weight.value_or(a.fontWeight);
        piece.isItalic = run.italic.value_or(a.isItalic);
        // Alignment and group are reset to 0: the pieces are positioned by their left edge and do
        // not stay in the original's group.
        piece.textAlign = 0;
        piece.groupID = 0;
        const double x =
            line.x + (static_cast<std::size_t>(o) < carets.size() ? carets[std::size_t(o)] : 0);
        // Comes after the font fields, which decide the ascent, and before the keyframes, which
        // need the new start.
        placeOnBaseline(session, piece, x, line.baseline);
        // A text of size 20 whose runs are all 30 gives a factor of 1.5, so a fontSize key of 40
        // becomes 60. An original size of 0.5 or less gives 0, which leaves those keys alone.
        moveKeyframes(piece, piece.start - a.start,
                      a.fontSize > 0.5 ? piece.fontSize / a.fontSize : 0);
        pieces.push_back(std::move(piece));
    }
    if (pieces.size() < 2)
        return {{}, "nothing to split"};
    doc.recordUndo();
    std::vector<Annotation> list = doc.annotations();
    list.erase(list.begin() + index);
    const auto count = static_cast<std::int64_t>(pieces.size());
    list.insert(list.begin() + index, pieces.begin(), pieces.end());
    // One entry became `count`, so a card above the text moves up by the difference: with the text
    // at 2, the card at 5 and three pieces, the card goes to 7.
    if (index < doc.framing.cardLayerIndex)
        doc.framing.cardLayerIndex += count - 1;
    doc.setAnnotations(std::move(list));
    SplitResult result;
    std::set<std::int64_t> selection;
    for (std::int64_t i = 0; i < count; ++i) {
        result.indices.push_back(index + i);
        selection.insert(index + i);
    }
    selectPieces(doc, std::move(selection));
    return result;
}

MergeResult mergeTextAnnotations(CanvasDocument &doc, TextEditingSession &session,
                                 const std::vector<std::int64_t> &indices) {
    // The set drops repeated indices and keeps the rest in ascending order, which the removal and
    // the target index below rely on.
    std::set<std::int64_t> distinct;
    for (std::int64_t i : indices)
        if (validIndex(doc, i))
            distinct.insert(i);
    if (distinct.size() < 2)
        return {-1, "select two or more text annotations"};
    std::vector<std::int64_t> order(distinct.begin(), distinct.end());
    for (std::int64_t i : order)
        if (const auto refusal =
                TextRunGuard::splitMergeGuard(doc.annotations()[static_cast<std::size_t>(i)]))
            return {-1, *refusal};
    // `all` and the fragments taken from it refer to the document's own list, so they may be read
    // only until setAnnotations replaces it.
    const auto &all = doc.annotations();
    const auto fragment = [&](std::int64_t i) -> const Annotation & {
        return all[static_cast<std::size_t>(i)];
    };
    // Reading order is left to right by start x; fragments with the same x keep their index order.
    std::stable_sort(order.begin(), order.end(), [&](std::int64_t l, std::int64_t r) {
        return fragment(l).start.x() < fragment(r).start.x();
    });
    std::int64_t baseIndex = order.front();
    // The comparison is strict, so among equally large fragments the leftmost becomes the base.
    for (std::int64_t i : order)
        if (fragment(i).fontSize > fragment(baseIndex).fontSize)
            baseIndex = i;
    const Annotation &base = fragment(baseIndex);
    for (std::int64_t i : order) {
        // The runs built below carry size, colour, weight and italic but neither family nor letter
        // spacing, so a difference in those could not be kept.
        if (fragment(i).fontFamily != base.fontFamily)
            return {-1, "fragments use different font families"};
        if (std::abs(fragment(i).letterSpacing - base.letterSpacing) > 0.0005)
            return {-1, "fragments use different letter spacing"};
    }
    QString text;
    std::vector<TextStyleRun> runs;
    // A size within 0.01 of the base is left out of the run, which then follows the merged text's
    // own size.
    const auto sizeOrAbsent = [&](double size) -> std::optional<double> {
        if (std::abs(size - base.fontSize) <= 0.01)
            return std::nullopt;
        return size;
    };
    for (std::int64_t i : order) {
        const Annotation &f = fragment(i);
        text += f.text;
        const std::vector<double> color{f.color.red, f.color.green, f.color.blue, f.color.alpha};
        const std::vector<TextStyleRun> own = f.normalizedTextRuns();
        if (own.empty()) {
            runs.push_back(
                {f.text.size(), sizeOrAbsent(f.fontSize), color, f.fontWeight, f.isItalic});
            continue;
        }
        // Values a run leaves open are filled from its own fragment; left empty, they would follow
        // the base, which may look different.
        for (const TextStyleRun &run : own)
            runs.push_back({run.length, sizeOrAbsent(run.fontSize.value_or(f.fontSize)),
                            run.color ? *run.color : color, run.weight.value_or(f.fontWeight),
                            run.italic.value_or(f.isItalic)});
    }
    Annotation merged = base;
    merged.text = text;
    merged.textRuns = runs;
    merged.textAlign = 0;
    merged.groupID = 0;
    // The position comes from the leftmost fragment, while the remaining settings come from the
    // base, which may be another one.
    const LinePlace first = linePlace(session, fragment(order.front()));
    placeOnBaseline(session, merged, first.x, first.baseline);
    // The keyframes are the base's, so the shift is measured from the base's start. The font size
    // is unchanged, hence the factor 0.
    moveKeyframes(merged, merged.start - base.start, 0);

    doc.recordUndo();
    const std::int64_t target = *distinct.begin();
    std::vector<Annotation> list = all;
    std::int64_t below = 0;
    // Erasing from the highest index down keeps the remaining indices valid. `below` counts the
    // removed fragments that lay under the card.
    for (auto it = distinct.rbegin(); it != distinct.rend(); ++it) {
        if (*it < doc.framing.cardLayerIndex)
            ++below;
        list.erase(list.begin() + *it);
    }
    // The target is the lowest fragment, so nothing before it was removed and its index still
    // fits.
    list.insert(list.begin() + target, std::move(merged));
    // The merged text stays on the side of the card its lowest fragment was on.
    const bool mergedBelowCard = target < doc.framing.cardLayerIndex;
    // With the card at 4 and fragments 1, 3 and 6, two are removed below it, giving 2, and the
    // merged text at 1 adds one back, giving 3. The side test has to use the old index, so it is
    // taken before this line.
    doc.framing.cardLayerIndex -= below;
    if (mergedBelowCard)
        ++doc.framing.cardLayerIndex;
    doc.setAnnotations(std::move(list));
    selectPieces(doc, {target});
    return {target, {}};
}

} // namespace pictavo::TextRunEdits
