#pragma once

#include "document/Annotation.h"

#include <QString>
#include <functional>
#include <optional>

namespace pictavo {

class CanvasDocument;
class TextEditingSession;
struct NextAnnotationStyle;

// The text setters of the canvas (family, weight, italic, alignment, spacing, underline, box,
// path): each writes its style default while nothing is selected, then hands a one-field edit
// to applyTextModel, which reaches the open editor's text style, every selected counter, text and
// callout, and the rest of each touched counter group.
class TextModel {
public:
    using Edit = std::function<void(Annotation &)>;

    TextModel(CanvasDocument &document, TextEditingSession &session, NextAnnotationStyle &style);

    std::function<void()> redisplay;

    // The edit applied to the editing text's style (always, first), then to the selected counters,
    // texts and callouts in index order under one undo step (none while an inspector gesture
    // coalesces its edits: it recorded its own), each group of an edited counter taking the
    // look of its first selected member. The annotations are stored once.
    void applyTextModel(const Edit &edit);

    void setLineSpacingMul(double value);
    void setLetterSpacing(double value);
    void setTextPathCurvature(double radians);
    void setTextPathPointCount(int count);
    void setTextBoxPad(double value);
    void setAutoContrastText(bool value);
    void setFontFamily(const std::optional<QString> &family);
    void setFontWeight(double value);
    void setItalic(bool value);
    void setTextUnderline(std::int64_t value);
    void setTextUnderlineColor(const std::optional<Color> &value);
    void setTextAlign(std::int64_t value);
    void setTextVAlign(std::int64_t value);
    void setTextBoxMode(std::int64_t value);
    void setTextPathInside(bool value);
    void setTextBox(bool value);

private:
    bool nothingSelected() const;

    CanvasDocument &doc_;
    TextEditingSession &session_;
    NextAnnotationStyle &style_;
};

} // namespace pictavo
