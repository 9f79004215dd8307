#include "canvas/CanvasCallbacks.h"

#include "canvas/CanvasView.h"

namespace pictavo {

void CanvasCallbacks::installOn(CanvasView &canvas) const {
    CanvasDocument &doc = canvas.document();
    doc.onEdited = onEdited;
    doc.onAnnotationEdited = onAnnotationEdited;
    doc.onSelectionChanged = onSelectionChanged;
    doc.onChromeChanged = onChromeChanged;
    doc.onEditRestored = onEditRestored;
    doc.onUndoBeyondStack = onUndoBeyondStack;
    doc.onRedoBeyondStack = onRedoBeyondStack;
    doc.captureExternalState = captureExternalState;
    doc.applyExternalState = applyExternalState;

    PointerController &pointer = canvas.pointer();
    pointer.onEditingInteraction = onEditingInteraction;
    pointer.onToolShortcut = onToolShortcut;
    pointer.onStyleLiveUpdate = onStyleLiveUpdate;
    pointer.onEditSmartObject = onEditSmartObject;
    pointer.onCardMoved = onCardMoved;
    pointer.applyCrop = applyCrop;

    canvas.onZoom = onZoom;
    canvas.onCommandKey = onCommandKey;
    canvas.onDeleteKeyframeShortcut = onDeleteKeyframeShortcut;
    canvas.onPresetIndex = onPresetIndex;
    canvas.onHistoryNav = onHistoryNav;
    canvas.onSelectAllOverride = onSelectAllOverride;
    canvas.onReplaceCapture = onReplaceCapture;
    canvas.onVideoFrameStep = onVideoFrameStep;
    canvas.onVideoTogglePlay = onVideoTogglePlay;
    canvas.onVideoCrop = onVideoCrop;
    canvas.onContentResized = onContentResized;
    canvas.onVideoClipAdded = onVideoClipAdded;

    canvas.drops().onDropAudio = onDropAudio;
    canvas.drops().documentURLProvider = documentURLProvider;
}

} // namespace pictavo
