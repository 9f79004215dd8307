#include "media/CaptureSound.h"

#include "foundation/SignalRelay.h"
#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"

#include <QSoundEffect>
#include <QUrl>

namespace pictavo {

CaptureSound &CaptureSound::shared() {
    static CaptureSound *sound = new CaptureSound; // lives as long as the application
    return *sound;
}

CaptureSound::CaptureSound() = default;

CaptureSound::~CaptureSound() = default;

void CaptureSound::load() {
    if (effect_ || unavailable_)
        return;
    // Qt Multimedia is opened by the first capture sound, not at the program's start; without
    // it the captures are silent, as without a sound server (the log names the library).
    if (!LazyLibrary::ensure(LazyLibrary::Group::sound)) {
        unavailable_ = true;
        DebugLog::log("capture sound: no sound library; captures are silent");
        return;
    }
    effect_ = std::make_unique<QSoundEffect>();
    // By the signal's name: a pointer to it would take QSoundEffect's meta-object at start.
    SignalRelay::connect(effect_.get(), "statusChanged()", [this] {
        switch (effect_->status()) {
        case QSoundEffect::Ready:
            if (playWhenReady_) {
                playWhenReady_ = false;
                effect_->play();
            }
            break;
        case QSoundEffect::Error:
            playWhenReady_ = false;
            if (!reportedError_) {
                reportedError_ = true;
                DebugLog::log("capture sound: the bundled sound could not be loaded or played");
            }
            break;
        default:
            break;
        }
    });
    effect_->setSource(QUrl(QStringLiteral("qrc:/sounds/capture.wav")));
}

void CaptureSound::play() {
    load();
    if (!effect_)
        return;
    if (effect_->status() == QSoundEffect::Ready)
        effect_->play();
    else if (effect_->status() != QSoundEffect::Error)
        playWhenReady_ = true;
}

bool CaptureSound::ready() const { return effect_ && effect_->status() == QSoundEffect::Ready; }

bool CaptureSound::playing() const { return effect_ && effect_->isPlaying(); }

} // namespace pictavo
