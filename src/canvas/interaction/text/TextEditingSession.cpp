/*
 * Runs the in-canvas text entry as a small state machine: one of the begin methods opens the main
 * or the callout editor, setText takes in the typing, and a commit or cancel ends it. Text in the
 * main editor stays in the session until the commit, while callout text goes into the document
 * with each change, so cancelling has to put the old text back. The edited annotation is looked up
 * through locate at the moment of writing, and for that the identity and the remembered index must
 * last until the lookup is done. Main editor sizes are multiplied by scale() on opening and
 * divided by it on the way out.
 */
#include "canvas/interaction/text/TextEditingSession.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/painters/AutoContrast.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "canvas/style/PresetStyle.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/transform/HandleGeometry.h"

#include <cmath>

namespace pictavo {

namespace {

constexpr double minimumScale = 0.05;
constexpr double handleReach = 10;   // screen points around an editing handle
constexpr double calloutInsetX = 12; // the callout field inside its plate
constexpr double calloutInsetY = 9;
constexpr double calloutFontFactor = 0.7; // of the callout's font size

// Calling an empty std::function throws, so each optional hook is tested first.
void call(const std::function<void()> &f) {
    if (f)
        f();
}

} // namespace

TextEditingSession::TextEditingSession(CanvasDocument &document, CanvasViewState &view,
                                       TextMetricsCache &metrics)
    : editingSpec(Tool::text, QPointF(), QPointF(), Color::rgba(1, 1, 1, 1)), doc_(document),
      view_(view), metrics_(metrics) {
    // The lambda holds this session's address, so a copied session would go on asking the first
    // one.
    contentScale = [this] { return doc_.layout().contentScale; };
}

// The result is always at least 0.05, so it can be divided by: 0.01 and negative values give 0.05,
// while NaN and infinity give 1.
double TextEditingSession::scale() const {
    const double c = contentScale ? contentScale() : 1.0;
    return std::isfinite(c) ? std::max(c, minimumScale) : 1.0;
}

void TextEditingSession::notifyChrome() {
    call(doc_.onChromeChanged);
}

void TextEditingSession::notifySelection() {
    call(doc_.onSelectionChanged);
}

void TextEditingSession::redisplay() {
    call(hooks.redisplay);
}

// The remembered index is only a shortcut, tried before the search through the whole list. Without
// an identity nothing matches; otherwise a null identity would equal that of an annotation that
// has none.
std::optional<std::size_t>
TextEditingSession::locate(std::optional<std::int64_t> remembered) const {
    const auto &list = doc_.annotations();
    if (!identity_)
        return std::nullopt;
    if (remembered && *remembered >= 0 && std::size_t(*remembered) < list.size() &&
        list[std::size_t(*remembered)].mcpIdentity == identity_)
        return std::size_t(*remembered);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].mcpIdentity == identity_)
            return i;
    return std::nullopt;
}

// --- Opening

void TextEditingSession::beginTextEntry(QPointF at, const QString &initialText, double fontSize,
                                        const Annotation &spec,
                                        std::optional<Annotation> restoreOnCancel) {
    // Expects no editor to be open, since the state of an open one is overwritten without a
    // commit. The editor kind and text are set before openMain runs, and configureMainEditing
    // comes after it because reconfigureMain needs the main editor to be open.
    editingOriginal = std::move(restoreOnCancel);
    editor_ = Editor::main;
    text_ = initialText;
    if (hooks.openMain)
        hooks.openMain(initialText);
    configureMainEditing(spec, fontSize, at);
    redisplay();
    notifyChrome();
    notifySelection();
}

bool TextEditingSession::beginTextEditing(std::size_t index) {
    const auto &list = doc_.annotations();
    if (index >= list.size())
        return false;
    // A copy, because the undo step, the selection change and the hooks below run before its last
    // use.
    const Annotation a = list[index];
    if (a.locked || (a.tool != Tool::text && a.tool != Tool::callout))
        return false;
    // The one undo step for the whole edit, taken before anything changes. Both commits see
    // editingOriginal and add no second one. beginCalloutTextEntry called on its own records none.
    doc_.recordUndo();
    if (a.tool == Tool::callout) {
        doc_.setSelection({std::int64_t(index)});
        beginCalloutTextEntry(index);
        return true;
    }
    // Hides the stored text while its draft is edited, and is also the index that commitMain hands
    // to locate.
    view_.editingSuppressedIndex = std::int64_t(index);
    identity_ = a.mcpIdentity;
    doc_.setSelection({});
    beginTextEntry(a.start, a.text, scale() * a.fontSize, a, a);
    return true;
}

void TextEditingSession::beginNewTextAt(QPointF at, const Annotation &spec, double fontSize) {
    // With no identity and no original, the commit finds nothing to replace: it records its own
    // undo step and appends. A 24 point text at scale 2 opens at 48 and commits as 48 / 2 = 24.
    identity_.reset();
    view_.editingSuppressedIndex.reset();
    beginTextEntry(at, QString(), scale() * fontSize, spec, std::nullopt);
}

void TextEditingSession::beginTakenOutText(const Annotation &taken) {
    identity_ = taken.mcpIdentity;
    // The text is not in the list, so there is nothing to hide. A missing suppressed index
    // together with an original is how cancelTextEntry knows that it must append the text again.
    view_.editingSuppressedIndex.reset();
    beginTextEntry(taken.start, taken.text, scale() * taken.fontSize, taken, taken);
}

void TextEditingSession::beginCalloutTextEntry(std::size_t index) {
    const auto &list = doc_.annotations();
    if (index >= list.size())
        return;
    // This is a reference into the document's list, so all that is needed from it is copied before
    // the hooks run.
    const Annotation &a = list[index];
    editingCalloutIndex = std::int64_t(index);
    // A callout of font size 20 gets a field font of 14. Unlike the main editor's size, this one
    // is not multiplied by scale().
    editingFontSize = calloutFontFactor * a.fontSize;
    editingSpec = a;
    editingOriginal = a;
    identity_ = a.mcpIdentity;
    editor_ = Editor::callout;
    text_ = a.text;
    call(hooks.openCallout);
    redisplay();
}

// `size` is already in view units, but the wrap width of `spec` must be in document units: 100
// becomes 200 at scale 2. Passing editingSpec back in would scale the width a second time.
void TextEditingSession::configureMainEditing(const Annotation &spec, double size, QPointF anchor) {
    editingSpec = spec;
    editingSpec.fontSize = size;
    editingSpec.textWrapWidth = spec.textWrapWidth * scale();
    editingFontSize = size;
    editingAnchorPoint = anchor;
    if (mainOpen())
        call(hooks.reconfigureMain);
}

void TextEditingSession::setText(const QString &text) {
    text_ = text;
    if (mainOpen()) {
        call(hooks.resizeMain);
        // The redisplay repaints the chrome over the text's old and new frames, also when a key
        // grew or shrank the frame; asking for the whole chrome on top would repaint the whole
        // canvas under the overlay each time the text gains or loses a line.
        redisplay();
        return;
    }
    if (!calloutOpen())
        return;
    // The callout shows the text at once, so its plate grows while the user types.
    if (const auto i = locate(editingCalloutIndex)) {
        // The document is written before refitCallout runs, so a hook that asks calloutFieldRect
        // gets the plate for the new text.
        Annotation a = doc_.annotations()[*i];
        a.text = text;
        doc_.replaceAnnotation(*i, std::move(a));
        call(hooks.refitCallout);
        redisplay();
    }
}

// --- Closing

bool TextEditingSession::commitTextField() {
    // Cleared first, so that an empty or failed commit does not leave the index of an earlier one.
    // Cancelling does not touch it.
    lastCommitted_.reset();
    if (mainOpen())
        return commitMain();
    if (calloutOpen())
        return commitCallout();
    return false;
}

// Copies the state to locals and resets it before the focus hook and the notifications run. A
// commit called from inside those finds no open editor and returns false, so the text is not
// written twice.
bool TextEditingSession::commitMain() {
    call(hooks.closeMain);
    editor_ = Editor::none;
    const QString t = text_;
    text_.clear();
    const QPointF anchor = editingAnchorPoint;
    const double size = editingFontSize;
    const std::optional<Annotation> o = std::exchange(editingOriginal, std::nullopt);
    editingCalloutIndex.reset();
    // Must come before the two resets below, which clear what the lookup needs.
    const std::optional<std::size_t> at = locate(view_.editingSuppressedIndex);
    view_.editingSuppressedIndex.reset();
    identity_.reset();
    call(hooks.focusCanvas);
    notifyChrome();
    notifySelection();
    // Typed text replaces the annotation if it was found and is appended if not. Empty text
    // deletes a found annotation and otherwise writes nothing, and the method still returns true.
    if (!t.isEmpty()) {
        // An existing text recorded its undo step when its editing began.
        if (!o)
            doc_.recordUndo();
        const double s = scale();
        // Starts from editingSpec, so style changes made while typing are kept; place, text and
        // sizes are then overwritten, with the sizes back in document units.
        Annotation result = editingSpec;
        result.tool = Tool::text;
        result.start = anchor;
        result.end = anchor;
        result.text = t;
        result.fontSize = size / s;
        result.textWrapWidth = editingSpec.textWrapWidth / s;
        // Rotation, flips and identity come from the annotation as it was at opening. Keeping the
        // identity lets later lookups still find the text.
        if (o) {
            result.rotation = o->rotation;
            result.flipH = o->flipH;
            result.flipV = o->flipV;
            result.mcpIdentity = o->mcpIdentity;
        }
        if (at) {
            doc_.replaceAnnotation(*at, std::move(result));
            lastCommitted_ = *at;
        } else {
            lastCommitted_ = append(std::move(result));
        }
    } else if (at) {
        // Emptying a text deletes it.
        std::vector<Annotation> list = doc_.annotations();
        list.erase(list.begin() + std::ptrdiff_t(*at));
        doc_.setAnnotations(std::move(list));
    }
    redisplay();
    return true;
}

// Usually has little to write, because setText has already stored the text. An emptied callout
// stays in the list with empty text, unlike an emptied text in commitMain.
bool TextEditingSession::commitCallout() {
    call(hooks.closeCallout);
    editor_ = Editor::none;
    const QString t = text_;
    text_.clear();
    const std::optional<Annotation> o = std::exchange(editingOriginal, std::nullopt);
    const std::optional<std::size_t> at = locate(editingCalloutIndex);
    editingCalloutIndex.reset();
    identity_.reset();
    call(hooks.focusCanvas);
    notifyChrome();
    // The tool is checked too: an annotation with the same identity that is no longer a callout is
    // left alone, and the typed text is appended.
    if (at && doc_.annotations()[*at].tool == Tool::callout) {
        Annotation a = doc_.annotations()[*at];
        if (a.text != t) {
            a.text = t;
            doc_.replaceAnnotation(*at, std::move(a));
        }
        lastCommitted_ = *at;
    } else if (!t.isEmpty()) {
        // The callout went away meanwhile: the typed text is kept as a text of its own.
        if (!o)
            doc_.recordUndo();
        Annotation result = editingSpec;
        result.tool = Tool::text;
        result.start = editingAnchorPoint;
        result.end = editingAnchorPoint;
        result.text = t;
        // The contrast is taken from the callout's fill, or from its own colour when it has no
        // fill.
        result.color =
            AutoContrast::autoContrastColor(editingSpec.fillColor.value_or(editingSpec.color));
        result.fontSize = editingFontSize / scale();
        // editingSpec still carries the callout's identity. A new one keeps the two annotations
        // from being taken for each other.
        result.mcpIdentity = std::make_shared<MCPIdentity>();
        if (o) {
            result.rotation = o->rotation;
            result.flipH = o->flipH;
            result.flipV = o->flipV;
        }
        lastCommitted_ = append(std::move(result));
    }
    redisplay();
    return true;
}

// What has to be undone depends on how the editor was opened. A new text leaves no trace, a hidden
// one is only shown again, one that was taken out goes back at the end of the list, and a callout
// gets its old text back.
void TextEditingSession::cancelTextEntry() {
    const Editor was = editor_;
    if (was == Editor::none)
        return;
    call(was == Editor::main ? hooks.closeMain : hooks.closeCallout);
    editor_ = Editor::none;
    if (was == Editor::main) {
        if (view_.editingSuppressedIndex)
            view_.editingSuppressedIndex.reset(); // the untouched text shows again
        else if (editingOriginal)
            append(*editingOriginal); // the control server had taken it out of the list
    } else if (const auto at = locate(editingCalloutIndex)) {
        Annotation a = doc_.annotations()[*at];
        a.text = editingOriginal ? editingOriginal->text : QString();
        // Reached only when no callout index is remembered. A callout that was deleted while its
        // editor was open still has its index set, so it is not brought back.
        doc_.replaceAnnotation(*at, std::move(a));
    } else if (!editingCalloutIndex && editingOriginal) {
        append(*editingOriginal);
    }
    text_.clear();
    // Cleared only now, since the branches above read the index, the original and the identity.
    editingCalloutIndex.reset();
    editingOriginal.reset();
    identity_.reset();
    call(hooks.focusCanvas);
    redisplay();
    notifyChrome();
    if (was == Editor::main)
        notifySelection();
}

std::size_t TextEditingSession::append(Annotation a) {
    std::vector<Annotation> list = doc_.annotations();
    list.push_back(std::move(a));
    doc_.setAnnotations(std::move(list));
    return doc_.annotations().size() - 1;
}

bool TextEditingSession::commitEditingToSelectionForHiddenAttr() {
    if (!mainOpen())
        return false;
    // Read before the commit, which clears text_. An emptied text leaves nothing to select.
    const bool typed = !text_.isEmpty();
    commitTextField();
    if (!typed || !lastCommitted_)
        return false;
    const std::size_t i = *lastCommitted_;
    // The index is checked again because the commit runs the redisplay hook after storing it.
    if (i >= doc_.annotations().size() || doc_.annotations()[i].tool != Tool::text)
        return false;
    doc_.setSelection({std::int64_t(i)});
    notifySelection();
    redisplay();
    return true;
}

// --- Drawing and hits

Annotation TextEditingSession::editingDraftAnnotation() const {
    // Turns the editor's view units back into document units: a size of 48 at scale 2 is drawn as
    // 24. Vertical setting and text path are switched off for the draft only; editingSpec keeps
    // them for the commit.
    const double s = scale();
    Annotation a = editingSpec;
    a.start = editingAnchorPoint;
    a.text = mainOpen() ? text_ : QString();
    a.fontSize = editingFontSize / s;
    a.textWrapWidth = editingSpec.textWrapWidth / s;
    a.vertical = false;
    a.textPathMode = 0;
    return a;
}

std::optional<QRectF> TextEditingSession::editingChromeRect() const {
    if (!mainOpen())
        return std::nullopt;
    // The draft is set in plain lines; its layout is the one the editor measured for the key.
    const Annotation draft = editingDraftAnnotation();
    const QRectF bounds = AnnotationGeometry::textLinesBounds(draft, metrics_.metrics(draft));
    if (!text_.isEmpty())
        return bounds;
    // An empty text still gets a frame that can be seen and hit. At 24 document points it is 28.8
    // wide and at least 24 high; at 8 points the width stops at 12 instead of 9.6.
    const double s = editingFontSize / scale();
    return QRectF(bounds.topLeft(), QSizeF(std::max(1.2 * s, 12.0), std::max(s, bounds.height())));
}

std::optional<int> TextEditingSession::editingHandleHit(QPointF p, double viewScale) const {
    const auto r = editingChromeRect();
    if (!r)
        return std::nullopt;
    // Converts the reach to document points: 5 at a view scale of 2, 20 at 0.5. The floor keeps a
    // zero scale from dividing by zero. Where handles lie close together, the lowest index within
    // reach wins.
    const double reach = handleReach / std::max(viewScale, minimumScale);
    const auto handles = HandleGeometry::handles(*r);
    for (std::size_t i = 0; i < handles.size(); ++i)
        if (std::hypot(handles[i].x() - p.x(), handles[i].y() - p.y()) <= reach)
            return int(i);
    return std::nullopt;
}

// The box comes first because it covers the background. A box without a fill colour is judged by
// the contrast colour of the text.
Color TextEditingSession::editingCaretColor(const Annotation &a) const {
    if (a.filled)
        return PresetStyle::contrastBW(a.fillColor ? *a.fillColor
                                                   : AutoContrast::autoContrastColor(a.color));
    if (doc_.framing.bgKind == BGKind::solid)
        return PresetStyle::contrastBW(doc_.framing.bgColor);
    return a.color;
}

std::optional<QRectF> TextEditingSession::calloutFieldRect() const {
    if (!calloutOpen())
        return std::nullopt;
    const auto at = locate(editingCalloutIndex);
    if (!at)
        return std::nullopt;
    // Computed from the annotation in the list, so the field follows the plate as the text grows.
    // A 200 by 100 plate gives a field of 176 by 82.
    const QRectF plate = CalloutGeometry::calloutPlate(doc_.annotations()[*at]);
    return plate.adjusted(calloutInsetX, calloutInsetY, -calloutInsetX, -calloutInsetY);
}

} // namespace pictavo
