#pragma once

#include "canvas/interaction/KeyDecision.h"
#include "document/Tool.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace pictavo {

class CanvasView;
class CapturedImage;

// Everything a canvas tells its editor, as one struct the editor fills and installs in one
// call: the document's changes, the pointer's gestures, the view's keys and the drops. Any
// member may be empty; installing replaces all of them, empty ones included.
struct CanvasCallbacks {
    // --- The document
    std::function<void()> onEdited;
    // After a style change went through the selection (or the next annotation's style): the
    // inspector re-reads its controls. Called once per change, also when nothing changed.
    std::function<void()> onAnnotationEdited;
    std::function<void()> onSelectionChanged;
    std::function<void()> onChromeChanged;
    std::function<void()> onEditRestored;
    // An undo or redo past the canvas's own steps (the capture history's); true when taken.
    std::function<bool()> onUndoBeyondStack;
    std::function<bool()> onRedoBeyondStack;
    // The state held beside the canvas that every undo step carries.
    std::function<std::optional<QByteArray>()> captureExternalState;
    std::function<void(const QByteArray &)> applyExternalState;

    // --- The pointer
    std::function<void()> onEditingInteraction;
    std::function<void(Tool)> onToolShortcut; // the tool changed from the canvas
    std::function<void()> onStyleLiveUpdate;
    std::function<void(std::size_t index)> onEditSmartObject;
    std::function<void()> onCardMoved; // after each card drag step
    std::function<void(const QRectF &rect)> applyCrop;

    // --- The view
    std::function<void(CommandAction::Zoom)> onZoom;
    std::function<bool(const QString &key, bool shift)> onCommandKey;
    std::function<bool()> onDeleteKeyframeShortcut;
    std::function<void(int index)> onPresetIndex;
    std::function<bool(int step)> onHistoryNav;
    std::function<bool()> onSelectAllOverride;
    // A card operation made a new capture (a crop): the editor replaces its capture with it.
    std::function<void(const CapturedImage &)> onReplaceCapture;
    std::function<void(int step)> onVideoFrameStep;
    std::function<void()> onVideoTogglePlay;
    // A crop committed on a video canvas, in image points; the canvas crops nothing itself.
    std::function<void(const QRectF &)> onVideoCrop;
    // After the framed canvas changed size.
    std::function<void()> onContentResized;
    // A video object was added from the movie at this path.
    std::function<void(const QString &path)> onVideoClipAdded;

    // --- The drops
    std::function<void(const std::filesystem::path &)> onDropAudio;
    // The file of the document being edited.
    std::function<std::optional<std::filesystem::path>()> documentURLProvider;

    // Hands each callback to the part of `canvas` that calls it.
    void installOn(CanvasView &canvas) const;
};

} // namespace pictavo
