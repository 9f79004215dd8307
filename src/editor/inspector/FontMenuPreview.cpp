/*
 * Supplies the items and sample text of the font menus and applies a highlighted family or weight
 * to the canvas at once. A visit runs willOpen, any number of highlight calls, possibly picked,
 * then didClose. Both menus share one remembered original, so a visit has to be closed before the
 * next one opens. Without a preceding willOpen, highlight and didClose do nothing.
 */
#include "editor/inspector/FontMenuPreview.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/SelectionStyle.h"
#include "document/presets/NextAnnotationStyle.h"
#include "document/text/AnnotationFont.h"
#include "foundation/Localization.h"

#include <QRegularExpression>
#include <algorithm>

namespace pictavo {

// Runs parallel to weightValues, with the item tag as index into both: tag 4 is 太 with 0.4. The
// two arrays must keep the same order and length.
const std::array<const char *, 6> &FontMenuPreview::weightNames() {
    static const std::array<const char *, 6> names{"細", "標準", "中", "やや太", "太", "極太"};
    return names;
}

// The fixed entries fill tags 0 to 3, so the first of the given families gets tag 4. The separator
// takes up a slot too, which keeps the index equal to the tag.
std::vector<FontMenuPreview::FamilyItem> FontMenuPreview::familyItems(const QStringList &families) {
    std::vector<FamilyItem> out{
        {std::nullopt, LE("システム")},
        {QStringLiteral("__rounded__"), LE("システム(ラウンド)")},
        {QStringLiteral("__mono__"), LE("システム(等幅)")},
        {QString::fromLatin1(separatorKey), QString(), true},
    };
    for (const QString &family : families)
        out.push_back({family, AnnotationFont::localizedFamilyName(family)});
    return out;
}

// Splitting drops leading and trailing blanks as well: "Good \n morning all" becomes "Good morning
// all" and is cut to "Good morni". Text of blanks alone gives an empty string, which
// updateFontMenuPreview treats like no sample.
QString FontMenuPreview::cleanSample(const QString &text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts).join(QLatin1Char(' ')).left(10);
}

std::optional<QString> FontMenuPreview::previewText(CanvasView &canvas) {
    TextEditingSession &session = canvas.textEditor().session();
    if (session.mainOpen() && !session.text().isEmpty())
        return cleanSample(session.text());
    const auto &list = canvas.document().annotations();
    for (std::int64_t i : canvas.document().selection()) {
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one. Indices outside the list are skipped.
        if (i < 0 || std::size_t(i) >= list.size())
            continue;
        const Annotation &a = list[std::size_t(i)];
        if ((a.tool == Tool::text || a.tool == Tool::callout) && !a.text.isEmpty())
            return cleanSample(a.text);
    }
    return std::nullopt;
}

FontMenuPreview::FontMenuPreview(CanvasView &canvas) : canvas_(canvas) {}

void FontMenuPreview::willOpen() {
    const NextAnnotationStyle &style = canvas_.styles().style();
    // An annotation without its own family is remembered with the style's default family, while
    // its weight is taken as it is.
    if (const auto a = canvas_.queries().selectedAnnotation())
        original_ = Original{a->fontFamily ? a->fontFamily : style.styleFontFamily, a->fontWeight};
    else
        original_ = Original{style.styleFontFamily, style.styleFontWeight};
    committed_ = false;
    CanvasDocument &doc = canvas_.document();
    // The step must be recorded before the first preview so that it holds the old values. With an
    // empty selection no step is taken, and recorded_ tells didClose not to discard one.
    recorded_ = !doc.selection().empty();
    if (recorded_)
        doc.recordUndo();
    // Every preview until the menu closes belongs to the step just recorded.
    doc.coalescingEdit = true;
}

// No value stands for the system font, but also for a separator or a tag out of range. A caller
// that must tell these apart has to check the tag first, as highlight does.
std::optional<QString> FontMenuPreview::familyForTag(int tag) const {
    if (tag < 0 || std::size_t(tag) >= items.size() || items[std::size_t(tag)].separator)
        return std::nullopt;
    return items[std::size_t(tag)].key;
}

void FontMenuPreview::setFamily(const std::optional<QString> &family) {
    canvas_.textEditor().model().setFontFamily(family);
}

void FontMenuPreview::setWeight(double weight) {
    canvas_.textEditor().model().setFontWeight(weight);
}

void FontMenuPreview::highlight(Menu menu, std::optional<int> tag) {
    if (!original_)
        return;
    if (menu == Menu::family) {
        const bool onItem = tag && *tag >= 0 && std::size_t(*tag) < items.size() &&
                            !items[std::size_t(*tag)].separator;
        setFamily(onItem ? familyForTag(*tag) : original_->family);
    } else {
        // Weight tag 2 previews 0.23; no tag, or one past the end, brings the original weight
        // back.
        const bool onItem = tag && *tag >= 0 && *tag < int(weightValues.size());
        setWeight(onItem ? weightValues[std::size_t(*tag)] : original_->weight);
    }
}

// Marks the visit as committed so that the later didClose keeps the value. The value is set again
// here, so a choice does not depend on an earlier highlight.
QString FontMenuPreview::picked(Menu menu, int tag, const QString &itemTitle) {
    committed_ = true;
    if (menu == Menu::family) {
        setFamily(familyForTag(tag));
        return tag >= 0 && std::size_t(tag) < items.size() ? LE(items[std::size_t(tag)].label)
                                                           : LE(itemTitle);
    }
    const bool inRange = tag >= 0 && tag < int(weightValues.size());
    setWeight(inRange ? weightValues[std::size_t(tag)] : 0.4);
    return LE(QString::fromUtf8(weightNames()[std::size_t(std::clamp(tag, 0, 5))]));
}

void FontMenuPreview::didClose(Menu menu) {
    if (!original_)
        return;
    const Original original = *original_;
    // The order matters: the old value goes back while edits still coalesce, so the restore joins
    // the recorded step, and only then can the comparison below find the document unchanged and
    // drop that step.
    if (!committed_) {
        if (menu == Menu::family)
            setFamily(original.family);
        else
            setWeight(original.weight);
    }
    canvas_.document().coalescingEdit = false;
    // A visit that ended where it began leaves no step behind.
    if (recorded_)
        canvas_.document().discardUndoIfUnchanged();
    original_.reset();
    committed_ = false;
    recorded_ = false;
}

} // namespace pictavo
