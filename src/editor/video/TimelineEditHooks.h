#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>
#include <optional>

class QMessageBox;

namespace pictavo {

// What the timeline's editing asks of the rest of the editor: the audio clips' and the combined
// timeline operations the rows' menu reaches, and the world (the keyboard, the question box).
// Empty operations do nothing; the editor installs them.
struct TimelineEditHooks {
    // Deletes everything selected on the timeline (annotations and audio clips) as one step.
    std::function<void()> deleteTimelineSelection;
    std::function<void(int index)> duplicateAudioClip;
    std::function<void(int index)> deleteAudioClip;
    std::function<void(int index)> rippleDeleteAudio;
    std::function<void(int index, bool linked)> setAudioLink;
    // The modifier keys held at this moment; QGuiApplication::queryKeyboardModifiers when empty.
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    // The insertion question once it shows: tests answer it here.
    std::function<void(QMessageBox &)> questionShown;
    // After a drop inserted a clip: the window's edited mark and the history row's badge.
    std::function<void()> refreshEditedState;
};

} // namespace pictavo
