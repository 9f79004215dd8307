/*
 * Packs a nested child's document as a picture plus JSON and passes both to the parent's callback.
 */
#include "editor/document/EditorDocument.h"

#include "canvas/CanvasView.h"
#include "document/payload/PngEncode.h"
#include "foundation/Localization.h"
#include "platform/DebugLog.h"

#include <exception>

namespace pictavo {

std::pair<std::optional<QByteArray>, std::optional<QByteArray>>
EditorDocument::nestedResult() const {
    if (!canvas_)
        return {};
    std::optional<QByteArray> png;
    // The two halves fail independently: a missing picture still lets the JSON through, and an
    // exception while encoding the JSON leaves the picture intact.
    if (const std::optional<QImage> image = canvas_->exportRep())
        png = PngEncode::encode(*image);
    std::optional<QByteArray> json;
    try {
        json = QByteArray::fromStdString(canvas_->editablePayload().toJsonText());
    } catch (const std::exception &e) {
        DebugLog::log(std::string("nested apply: the document could not be encoded: ") + e.what());
    }
    return {std::move(png), std::move(json)};
}

bool EditorDocument::applyToParent() {
    if (!nestedOnDone)
        return false;
    auto [png, json] = nestedResult();
    // Everything of this editor is done first: the parent may close it from inside the callback.
    const NestedDone done = nestedOnDone;
    markClean();
    toast(QStringLiteral("親のオブジェクトへ反映しました"));
    // Works on locals only, and no member is touched afterwards, so the callback may reset
    // nestedOnDone or destroy this editor.
    done(png, json);
    return true;
}

} // namespace pictavo
