#include "canvas/state/CanvasDocument.h"

#include "canvas/layout/CardLayout.h"
#include "document/ValueRanges.h"
#include "platform/DebugLog.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace pictavo {

CanvasDocument::CanvasDocument(CapturedImage image) : image_(std::move(image)) {}

void CanvasDocument::setCardOriginalBasePNG(std::optional<QByteArray> png) {
    if (!png && !image_.editable)
        return;
    if (!image_.editable)
        image_.editable.emplace();
    image_.editable->baseImageOriginalPNG = std::move(png);
}

// --- Annotations

namespace {

// Brings `a` into the value ranges; false, with a diagnostic, when a value of it is not finite.
bool admit(Annotation &a, const char *write) {
    if (const auto key = ValueRanges::firstNonFinite(a)) {
        DebugLog::log(std::string("CanvasDocument: ") + write + " refused: \"" + std::string(*key) +
                      "\" is not a finite number");
        return false;
    }
    ValueRanges::clamp(a);
    return true;
}

} // namespace

// Every write of annotations holds their sizes to ValueRanges and refuses an annotation holding a
// value that is not a finite number (which no drawing or saving could take): the list is then
// left as it was and the refusal logged.
void CanvasDocument::setAnnotations(std::vector<Annotation> annotations) {
    for (Annotation &a : annotations)
        if (!admit(a, "setAnnotations"))
            return;
    const std::size_t oldCount = annotations_.size();
    annotations_ = std::move(annotations);
    // Nothing of a whole new list is known to equal the shared copies: equality of annotations
    // leaves out their control identity and the form of their texts, which a copy must keep.
    entries_.assign(annotations_.size(), nullptr);
    annotationsChanged(oldCount);
}

void CanvasDocument::replaceAnnotation(std::size_t index, Annotation annotation) {
    if (index >= annotations_.size() || !admit(annotation, "replaceAnnotation"))
        return;
    annotations_[index] = std::move(annotation);
    unshare(index);
    annotationsChanged(annotations_.size());
}

void CanvasDocument::replaceAnnotationSyncingKeyframes(std::size_t index, Annotation annotation) {
    if (index >= annotations_.size())
        return;
    if (!admit(annotation, "replaceAnnotation"))
        annotation = annotations_[index];
    annotation.syncStaticParamsToKeyframes();
    replaceAnnotation(index, std::move(annotation));
}

void CanvasDocument::appendAnnotation(Annotation annotation) {
    if (!admit(annotation, "appendAnnotation"))
        return;
    const std::size_t oldCount = annotations_.size();
    annotations_.push_back(std::move(annotation));
    entries_.emplace_back();
    annotationsChanged(oldCount);
}

void CanvasDocument::removeAnnotation(std::size_t index) {
    if (index >= annotations_.size())
        return;
    const std::size_t oldCount = annotations_.size();
    annotations_.erase(annotations_.begin() + std::ptrdiff_t(index));
    if (entries_.size() == oldCount)
        entries_.erase(entries_.begin() + std::ptrdiff_t(index));
    else
        entries_.assign(annotations_.size(), nullptr);
    annotationsChanged(oldCount);
}

void CanvasDocument::unshare(std::size_t i) {
    if (i < entries_.size())
        entries_[i].reset();
}

SharedAnnotations CanvasDocument::sharedAnnotations() const {
    return SharedAnnotations(sharedEntries(0, annotations_.size()));
}

std::vector<SharedAnnotations::Entry> CanvasDocument::sharedEntries(std::size_t first,
                                                                    std::size_t last) const {
    last = std::min(last, annotations_.size());
    first = std::min(first, last);
    entries_.resize(annotations_.size());
    for (std::size_t i = first; i < last; ++i)
        if (!entries_[i])
            entries_[i] = std::make_shared<const Annotation>(annotations_[i]);
    return {entries_.begin() + std::ptrdiff_t(first), entries_.begin() + std::ptrdiff_t(last)};
}

void CanvasDocument::annotationsChanged(std::size_t oldCount) {
    ++objectShadowRev_;
    ++editRevision_;
    if (videoTime && !stampingVideo_ && !mcpDrivenChange && annotations_.size() > oldCount)
        stampNewVideoAnnotations(oldCount);
    if (onEdited)
        onEdited();
}

// --- Framing

QRectF CanvasDocument::effectiveContentRect() const {
    // Auto balance is ignored while the playhead lies in a gap of the base video; the framing
    // code keeps the balanced rectangle in cachedBalancedRect.
    return pictavo::effectiveContentRect(framing, image_.pointSize, cachedBalancedRect);
}

bool CanvasDocument::hasFraming() const {
    return pictavo::hasFraming(framing);
}

BGLayout CanvasDocument::layout() const {
    return bgLayout(framing, effectiveContentRect());
}

// --- Selection

void CanvasDocument::setSelection(std::set<std::int64_t> selection) {
    if (selection == selection_)
        return;
    selection_ = std::move(selection);
    selectedAnchor.reset();
    selectedCorners = {0, 1, 2, 3};
    if (onSelectionChanged)
        onSelectionChanged();
    if (onChromeChanged)
        onChromeChanged();
}

void CanvasDocument::setCardSelected(bool selected) {
    // The card of a blank canvas is no card to select.
    if (selected && (image_.isBlankCanvas || videoBlankChecker))
        return;
    if (selected == cardSelected_)
        return;
    cardSelected_ = selected;
    selectedCardCorners = {0, 1, 2, 3};
    if (onChromeChanged)
        onChromeChanged();
}

std::vector<std::int64_t> CanvasDocument::timelineToggleTargets(std::int64_t row) const {
    if (selection_.size() > 1 && selection_.count(row))
        return {selection_.begin(), selection_.end()};
    return {row};
}

// --- Video time

Annotation CanvasDocument::displayAnnotation(std::int64_t index) const {
    if (index < 0 || std::size_t(index) >= annotations_.size())
        return Annotation(Tool::select, {}, {}, Color::rgba(0, 0, 0, 0));
    const Annotation &a = annotations_[std::size_t(index)];
    if (videoTime && liveEditAnim != index && !a.animKeys.empty())
        return a.animated(*videoTime);
    return a;
}

void CanvasDocument::stampNewVideoAnnotations(std::size_t prevCount) {
    if (!videoTime || prevCount >= annotations_.size())
        return;
    stampingVideo_ = true;
    const double t = *videoTime;
    for (std::size_t i = prevCount; i < annotations_.size(); ++i) {
        const Annotation &a = annotations_[i];
        if (a.animTIn != 0 || a.animTOut >= 0 || !a.animKeys.empty())
            continue;
        // Two writes, each a change of the document of its own.
        Annotation in = a;
        in.animTIn = t;
        replaceAnnotation(i, std::move(in));
        Annotation out = annotations_[i];
        out.animTOut = t + videoDefaultDuration;
        replaceAnnotation(i, std::move(out));
    }
    stampingVideo_ = false;
}

void CanvasDocument::bakeKeyframedToCurrentTime() {
    if (!videoTime)
        return;
    for (std::size_t i = 0; i < annotations_.size(); ++i)
        if (!annotations_[i].animKeys.empty())
            replaceAnnotation(i, annotations_[i].animated(*videoTime));
}

// --- Undo and redo

EditSnapshot CanvasDocument::currentSnapshot() const {
    EditSnapshot s;
    s.annotations = sharedAnnotations();
    s.framing = framing.currentFramingState();
    s.counterStarts = counterStartNumbers;
    s.counterPosOrder = counterPositionOrder;
    s.selection = selection_;
    if (captureExternalState)
        s.external = captureExternalState();
    s.heavyPayloads = heavyPayloadsOf(s.annotations, heavyPayloadBytes);
    return s;
}

void CanvasDocument::recordUndo() {
    undoStack.push_back(currentSnapshot());
    if (undoStack.size() > undoLimit)
        undoStack.erase(undoStack.begin(), undoStack.end() - undoLimit);
    trimUndoStackByMemory();
    redoStack.clear();
}

bool CanvasDocument::discardUndoIfUnchanged() {
    if (undoStack.empty() || !(undoStack.back() == currentSnapshot()))
        return false;
    undoStack.pop_back();
    return true;
}

void CanvasDocument::renumberCounters() {
    std::map<std::int64_t, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < annotations_.size(); ++i)
        if (annotations_[i].tool == Tool::counter)
            groups[annotations_[i].counterGroup].push_back(i);
    if (groups.empty())
        return;
    for (auto &[group, members] : groups) {
        if (counterPositionOrder)
            std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
                const Annotation &x = annotations_[a], &y = annotations_[b];
                const double bx = std::floor(x.start.y() / 20), by = std::floor(y.start.y() / 20);
                if (bx != by)
                    return bx < by;
                if (x.start.x() != y.start.x())
                    return x.start.x() < y.start.x();
                return a < b;
            });
        const std::size_t k = std::size_t(std::clamp<std::int64_t>(group, 0, 2));
        const std::int64_t first = k < counterStartNumbers.size() ? counterStartNumbers[k] : 1;
        std::int64_t j = 0;
        for (std::size_t i : members) {
            Annotation &a = annotations_[i];
            unshare(i);
            if (a.counterValue)
                a.number = *a.counterValue;
            else
                a.number = first + j++;
            annotationsChanged(annotations_.size());
        }
    }
}

bool CanvasDocument::undo() {
    return move(undoStack, redoStack, onUndoBeyondStack);
}

bool CanvasDocument::redo() {
    return move(redoStack, undoStack, onRedoBeyondStack);
}

bool CanvasDocument::move(std::vector<EditSnapshot> &from, std::vector<EditSnapshot> &to,
                          const std::function<bool()> &beyond) {
    if (commitTextField)
        commitTextField();
    if (from.empty()) {
        if (beyond)
            beyond();
        return false;
    }
    EditSnapshot snapshot = std::move(from.back());
    from.pop_back();
    to.push_back(currentSnapshot());
    restore(snapshot);
    return true;
}

void CanvasDocument::restore(const EditSnapshot &snapshot) {
    ++editRevision_;
    framing.applyFramingState(snapshot.framing);
    cachedBalancedRect.reset();
    // As setAnnotations, except that the list equals the snapshot's, whose entries are then
    // this list's shared copies (set before the observers run, which may edit the list).
    const std::size_t oldCount = annotations_.size();
    annotations_ = snapshot.annotations.toVector();
    entries_ = snapshot.annotations.entries();
    annotationsChanged(oldCount);
    counterStartNumbers = snapshot.counterStarts;
    counterPositionOrder = snapshot.counterPosOrder;
    std::set<std::int64_t> valid;
    for (std::int64_t i : snapshot.selection)
        if (i >= 0 && std::size_t(i) < annotations_.size())
            valid.insert(i);
    setSelection(std::move(valid));
    if (snapshot.external && applyExternalState)
        applyExternalState(*snapshot.external);
    if (onEditRestored)
        onEditRestored();
}

namespace {

template <class List>
std::vector<QByteArray> heavyPayloadsOfList(const List &annotations, std::int64_t heavyAbove) {
    std::vector<QByteArray> out;
    const auto add = [&](const std::optional<QByteArray> &payload) {
        if (payload && payload->size() > heavyAbove)
            out.push_back(*payload); // shares the buffer
    };
    for (const Annotation &a : annotations) {
        add(a.imagePNG);
        add(a.imageOriginalPNG);
        add(a.objectFrameOriginalPNG);
        add(a.smartPayload);
    }
    return out;
}

} // namespace

std::vector<QByteArray> heavyPayloadsOf(const std::vector<Annotation> &annotations,
                                        std::int64_t heavyAbove) {
    return heavyPayloadsOfList(annotations, heavyAbove);
}

std::vector<QByteArray> heavyPayloadsOf(const SharedAnnotations &annotations,
                                        std::int64_t heavyAbove) {
    return heavyPayloadsOfList(annotations, heavyAbove);
}

std::vector<std::uint64_t> undoHeavyBytesRunningTotals(const std::vector<EditSnapshot> &stack,
                                                       std::int64_t heavyAbove) {
    // A payload is told apart from the others by its whole content. Copies of an annotation
    // share one buffer, so the buffer's address settles most cases at once; a different buffer
    // of the same length is compared byte by byte with the payloads counted so far (PNG files
    // share their first bytes, so no prefix can stand for the content).
    std::unordered_set<const char *> seenBuffers;
    std::unordered_map<qsizetype, std::vector<QByteArray>> counted;
    const auto weight = [&](const QByteArray &payload) -> std::uint64_t {
        if (payload.size() <= heavyAbove)
            return 0;
        if (!seenBuffers.insert(payload.constData()).second)
            return 0;
        std::vector<QByteArray> &sameLength = counted[payload.size()];
        for (const QByteArray &other : sameLength)
            if (other == payload)
                return 0;
        sameLength.push_back(payload); // shares the buffer, no copy of the bytes
        return std::uint64_t(payload.size());
    };
    std::vector<std::uint64_t> totals;
    totals.reserve(stack.size());
    std::uint64_t total = 0;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        // The list gathered with the snapshot holds every payload above the document's threshold,
        // so a measure at that threshold or above reads it (`weight` drops lighter ones).
        const bool gathered = it->heavyPayloads && heavyAbove >= CanvasDocument::heavyPayloadBytes;
        const std::vector<QByteArray> walked =
            gathered ? std::vector<QByteArray>() : heavyPayloadsOf(it->annotations, heavyAbove);
        for (const QByteArray &payload : gathered ? *it->heavyPayloads : walked)
            total += weight(payload);
        totals.push_back(total);
    }
    return totals;
}

void CanvasDocument::trimUndoStackByMemory(std::uint64_t budget) {
    const std::vector<std::uint64_t> totals =
        undoHeavyBytesRunningTotals(undoStack, heavyPayloadBytes);
    for (std::size_t newer = 0; newer < totals.size(); ++newer) {
        if (totals[newer] > budget && newer >= undoKeepNewest) {
            // `newer` snapshots are newer than this one: keep exactly those.
            undoStack.erase(undoStack.begin(), undoStack.end() - std::ptrdiff_t(newer));
            return;
        }
    }
}

// --- Saved state

bool CanvasDocument::isDirty() const {
    return annotations_ != lastSaved_ || framing.imageColor != lastSavedImageColor_;
}

void CanvasDocument::markSaved() {
    lastSaved_ = annotations_;
    lastSavedImageColor_ = framing.imageColor;
}

} // namespace pictavo
