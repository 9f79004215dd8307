// Putting a document into an editor: the framing a new document opens with, and loading another
// capture into an open editor on a fresh canvas.
#include "editor/window/AnnotationEditor.h"

#include "canvas/CanvasView.h"
#include "document/presets/PresetStore.h"
#include "editor/document/BuiltInFramings.h"
#include "editor/document/DocumentOpening.h"
#include "editor/framing/FramingApply.h"
#include "editor/framing/FramingPresetSection.h"
#include "editor/inspector/SwatchBuilders.h"
#include "editor/sidebars/CloudSidebar.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/window/CaptureHistory.h"
#include "kit/feedback/CanvasLoadingCover.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/hosting/EditorKeyWindow.h"

#include <QTimer>

namespace pictavo {

namespace {
// A blank canvas keeps the card at the capture's own size whatever the framing pads around it.
void fixCardSize(CanvasView &canvas, QSizeF pointSize) {
    canvas.document().framing.bgSizeMode = true;
    canvas.document().framing.bgCanvasSize = pointSize;
    canvas.refreshCard(CardRefresh::relayout);
}
} // namespace

void AnnotationEditor::applyInitialFraming(bool blank, QSizeF pointSize) {
    PresetStore::blankScope = blank;
    FramingApply framing(*canvas_);
    state_.currentPresetName.reset();
    if (blank) {
        framing.applyFraming(BuiltInFramings::blankCanvasFraming());
        fixCardSize(*canvas_, pointSize);
    } else if (const auto name = PresetStore::defaultName(); name && PresetStore::find(*name)) {
        framing.applyFraming(*PresetStore::find(*name));
        state_.currentPresetName = *name;
    } else {
        framing.applyFraming(BuiltInFramings::neutralFraming(false));
    }
    state_.presetModified = false;
    canvas_->document().markSaved();
}

void AnnotationEditor::loadCapture(const CapturedImage &capture,
                                   std::optional<std::filesystem::path> historyURL,
                                   bool resetCropHistory) {
    // A load replaces what the rows, the sidebar and the framing controls show: they are built.
    ensurePanelsBuilt();
    // Whatever opens now is not the cloud file any more (a cloud opening sets its session again
    // once the load is done). A video gives way to the image: its kept image canvas comes back
    // and is replaced below like any other.
    endCloudSession();
    exitVideoMode();
    PresetStore::setLast(FramingApply(*canvas_).currentFraming(QStringLiteral("前の設定")));
    if (resetCropHistory)
        captureHistory_->reset();

    const DocumentOpening opening = DocumentOpening::choose(capture);
    auto *next = new CanvasView(opening.base);
    installCanvas(next); // the scroll view deletes the old canvas
    PresetStore::blankScope = opening.isBlankCanvas;

    if (opening.payload) {
        canvas_->restore(*opening.payload);
        state_.currentPresetName.reset();
        state_.presetModified = false;
    } else {
        applyInitialFraming(opening.isBlankCanvas, opening.base.pointSize);
    }
    // The scope may have changed: the presets section shows its grid and current preset.
    if (FramingPresetSection *presets = framing_ ? presetSectionOf(*framing_) : nullptr) {
        presets->rebuildPresetGrid();
        presets->updatePresetBar();
    }
    // Linked image objects show their sources as they are now; the document counts as loaded
    // with them.
    canvas_->refreshLinkedInstances();
    if (framing_)
        framing_->rebuildFrameGrids();
    // The loaded document starts clean, except a reopened draft, which counts as unsaved at once
    // and keeps its file's draft mark.
    document_.documentLoaded(historyURL, opening.payload && opening.payload->draft);
    // The capture history's own loads (a crop, a turned card, their undo and redo) put a new
    // capture under the same file: that file no longer holds what the editor shows.
    if (!resetCropHistory)
        document_.captureReplaced();

    state_.tools.lastStyleFamily.reset(); // a new canvas: no family chosen on it yet
    selectTool(Tool::select);
    // The framing controls, the blank-canvas rows and the inspector title follow the new
    // canvas once the inspector is built ("Editor: inspector…").
    refreshEditedMark();
    // The terminal follows the document, and the sidebar shows which one this is.
    syncTerminalPane();
    historySidebar_->reload();
    canvas_->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self)
            self->refitIfViewportChanged();
    });
}

void AnnotationEditor::endCloudSession() {
    if (!document_.cloudEditSession)
        return;
    document_.cloudEditSession.reset();
    CloudSidebar::of(*historySidebar_).updateRowStates();
    syncTerminalPane();
}

void AnnotationEditor::showCanvasLoading(const QString &text) {
    CanvasLoadingCover::cover(scroll_ ? scroll_->viewport() : nullptr, text);
}

void AnnotationEditor::endCanvasLoading() {
    if (scroll_)
        CanvasLoadingCover::remove(scroll_->viewport());
}

} // namespace pictavo
