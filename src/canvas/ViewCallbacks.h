#pragma once

#include "canvas/interaction/KeyDecision.h"

#include <QRectF>
#include <QString>
#include <functional>

namespace pictavo {

struct CapturedImage;

// What the canvas view's keys and card operations tell its editor (installed by the editor; any
// may be empty).
struct ViewCallbacks {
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
};

} // namespace pictavo
