#pragma once

#include "document/Annotation.h"
#include "document/Tool.h"
#include "document/presets/NextAnnotationStyle.h"

#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasView;

// Everything the inspector's deciders read, gathered once per pass from the canvas and the
// editor. The deciders are pure functions of this record: they never touch a widget or the
// document, so a pass can be tested from a table of records.
struct InspectorFacts {
    // --- The canvas selection (invalid indices are skipped by every query)
    std::int64_t selectionCount = 0; // indices in the selection, as stored
    // The override when set, else the one selected annotation (exactly one valid index).
    std::optional<Annotation> selected;
    // The annotation at the lowest valid selected index.
    std::optional<Annotation> representative;
    bool allSameTool = false;
    bool valuesMixed = false;
    bool selectedIsImageObject = false;
    bool selectedIsVideoObject = false;
    bool selectedImageBalanced = false;

    // --- Canvas and editor state
    Tool currentTool = Tool::select;
    bool textEditing = false; // the in-canvas text view is open
    NextAnnotationStyle style;
    bool blankCanvas = false;
    QSizeF canvasSize;                                      // the framed canvas (bgLayout)
    double contentScale = 1;                                // canvas points per document point
    std::vector<std::int64_t> counterStartNumbers{1, 1, 1}; // one per counter group
    bool counterPositionOrder = false;

    // --- Video mode and its audio selection
    bool videoMode = false;
    // The selected audio clip's shown name, present only when the selected index names a clip.
    std::optional<QString> audioClipName;
    bool audioIndexSelected = false; // an audio index is selected, valid or not

    // --- The inspector's own controls that decide other rows
    int lineDashSegment = -1; // the selected segment of the line dash control, −1 none
    int dashSegment = 0;      // the selected segment of the shape dash control
    int objOutlineTarget = 1; // 1 or 2: which outline the outline rows edit
    bool globalSectionShown = false;

    // --- For the value pass
    // The text open in the canvas's own editor, as it would commit now (the edited text leaves
    // the selection while it is typed into); none while that editor is closed.
    std::optional<Annotation> editedText;
    // The style the next annotation of the current tool gets (select, crop and object have none).
    std::optional<Annotation> nextStyleProxy;
    // The family pill: the keys (none = the system font) and their labels.
    std::vector<std::optional<QString>> fontFamilyKeys;
    std::vector<QString> fontFamilyLabels;

    // The annotation the inspector shows when one is selected, else the representative.
    const Annotation *shownOrRepresentative() const {
        return selected ? &*selected : representative ? &*representative : nullptr;
    }
    // The counter group the inspector shows: the shown annotation's, else the style's (0...2).
    std::int64_t currentCounterGroup() const;
    // That group's start number.
    std::int64_t counterStart() const;
};

// The facts of `canvas` (none of the editor's own fields: the caller fills those).
InspectorFacts gatherInspectorFacts(CanvasView &canvas);

} // namespace pictavo
