#pragma once

#include "document/Color.h"
#include "document/Tool.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasView;

// The three preset rows of the inspector (annotation presets per tool, line styles, shape
// styles): applying a swatch, saving the current style, renaming and deleting. Swatches carry
// their visible index as tag; an index outside the row does nothing. The questions (a name, a
// confirmation) go through hooks so that the window can show them as sheets.
class StylePresetActions {
public:
    struct Hooks {
        std::function<void()> syncObjectControls;
        std::function<void()> focusCanvas;
        std::function<void()> rebuildAnnoPresets;
        std::function<void()> rebuildLinePresets;
        std::function<void()> rebuildShapePresets;
        // The colour control shows a solid colour (no gradient).
        std::function<void(const Color &)> showObjectColor;
        // Asks for a text: the answer, or none when cancelled. Answered later or at once.
        std::function<void(const QString &message, const QString &placeholder,
                           const QString &initial, std::function<void(std::optional<QString>)>)>
            askText;
        // Asks whether to delete; `done` only when the user confirms.
        std::function<void(std::function<void()> done)> confirmDelete;
    };

    explicit StylePresetActions(CanvasView &canvas);

    Hooks hooks;
    Tool annoPresetTool = Tool::rect;

    void annoPresetPressed(int tag);
    // A text preset asks for its name first (blank: unnamed); other tools save at once.
    void saveAnnoPresetPressed();
    void renameAnnoPresetPressed(int tag);
    void deleteAnnoPresetPressed(int tag);

    void lineStylePresetPressed(int tag);
    // From the selected line, else from the line tool's next-annotation style.
    void saveLineStylePressed();
    void deleteLineStylePressed(int tag);
    void shapePresetPressed(int tag);
    // From the selected closed shape, else from the rectangle tool's next-annotation style.
    void saveShapeStylePressed();
    void deleteShapePresetPressed(int tag);

    // The control server: the preset named `name` for that annotation's tool onto that
    // annotation alone; false for an index outside the list or no such preset.
    bool debugApplyAnnoPresetNamed(const QString &name, std::int64_t index);

private:
    void call(const std::function<void()> &f) {
        if (f)
            f();
    }

    CanvasView &canvas_;
};

} // namespace pictavo
