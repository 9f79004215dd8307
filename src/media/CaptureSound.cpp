#include "media/CaptureSound.h"

#include "platform/DebugLog.h"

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
    if (effect_)
        return;
    effect_ = std::make_unique<QSoundEffect>();
    QObject::connect(effect_.get(), &QSoundEffect::statusChanged, effect_.get(), [this] {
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
    if (effect_->status() == QSoundEffect::Ready)
        effect_->play();
    else if (effect_->status() != QSoundEffect::Error)
        playWhenReady_ = true;
}

bool CaptureSound::ready() const { return effect_ && effect_->status() == QSoundEffect::Ready; }

bool CaptureSound::playing() const { return effect_ && effect_->isPlaying(); }

} // namespace pictavo
