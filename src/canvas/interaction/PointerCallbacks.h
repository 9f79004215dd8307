#pragma once

#include "document/Tool.h"

#include <QRectF>
#include <cstddef>
#include <functional>

namespace pictavo {

// What the pointer tells the canvas's editor (installed by the editor; any may be empty).
struct PointerCallbacks {
    std::function<void()> onEditingInteraction;
    // The tool changed from the canvas (the tool strip).
    std::function<void(Tool)> onToolShortcut;
    std::function<void()> onStyleLiveUpdate;
    // A smart object's double click or menu command (its annotation index).
    std::function<void(std::size_t index)> onEditSmartObject;
    // After each card drag step.
    std::function<void()> onCardMoved;
    // The crop tool's release.
    std::function<void(const QRectF &rect)> applyCrop;
};

} // namespace pictavo
