#pragma once

#include "document/Annotation.h"

#include <QSizeF>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace pictavo {

class CanvasDocument;
class TextEditingSession;
struct NextAnnotationStyle;

// The one way a style change reaches the document. With a selection, a change edits every
// selected annotation in ascending index order as one undo step (none while an inspector gesture
// coalesces its edits: it recorded its own), keeps each one's keyframes in step and gives every
// counter group a selected counter belongs to that counter's look. With nothing selected the
// setter has already written the next annotation's default, and a text being typed in place takes
// the change at once. The setters of the style families stand on it.
class SelectionStyle {
public:
    using Mutation = std::function<void(Annotation &)>;

    // `session` may be null: a canvas without in-place text entry.
    SelectionStyle(CanvasDocument &document, NextAnnotationStyle &style,
                   TextEditingSession *session = nullptr);

    CanvasDocument &document() { return doc_; }
    NextAnnotationStyle &style() { return style_; }
    TextEditingSession *session() { return session_; }
    bool nothingSelected() const;
    // The capture's size in document points (where a scope monitor may go).
    QSizeF documentSize() const;

    // Which annotations a change reaches.
    struct Reach {
        // Each counter group of a selected counter then takes the look of its lowest selected
        // member.
        bool syncCounterGroup = true;
        // With nothing selected, the text being typed in place takes the change.
        bool typedText = true;
        // The selected annotations the change is for (every one when empty); the others are
        // neither changed nor stored.
        std::function<bool(const Annotation &)> only = {};
    };

    // Applies `mutation` to the selection (or to the text being typed when nothing is selected):
    // each annotation it reaches is stored once, its keyframes in step. Calls the document's
    // onAnnotationEdited at the end, always.
    void apply(const Reach &reach, const Mutation &mutation);
    void apply(bool syncCounterGroup, const Mutation &mutation) {
        apply(Reach{syncCounterGroup}, mutation);
    }

    // A setter's two halves: with nothing selected `writeDefault` changes the next annotation's
    // style first; then `mutation` goes through apply().
    void change(const std::function<void(NextAnnotationStyle &)> &writeDefault,
                const Mutation &mutation, bool syncCounterGroup = true);

    // Asks for the whole canvas to be drawn again (installed by the view; may be empty).
    std::function<void()> redisplay;
    // Asks the inspector to re-read values a setter capped (installed by the editor).
    std::function<void()> onStyleLiveUpdate;

    // A style value the controls could never send (NaN, an infinity): setters taking numbers
    // change nothing, neither an annotation nor a default, when this holds.
    static bool rejects(std::initializer_list<double> values) {
        for (double v : values)
            if (!std::isfinite(v))
                return true;
        return false;
    }

    void requestRedisplay() {
        if (redisplay)
            redisplay();
    }

private:
    CanvasDocument &doc_;
    NextAnnotationStyle &style_;
    TextEditingSession *session_;
};

} // namespace pictavo
