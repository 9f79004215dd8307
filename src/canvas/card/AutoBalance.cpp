#include "canvas/card/AutoBalance.h"

#include "canvas/card/CardImages.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "platform/Dispatch.h"

namespace pictavo {

namespace {

// The picture auto balance analyses: the current video frame in video mode, else the capture.
const QImage &analysedPicture(const CanvasDocument &doc, const CanvasViewState &view) {
    if (doc.videoTime && view.videoFrameOverride)
        return *view.videoFrameOverride;
    return doc.image().cgImage;
}

} // namespace

AutoBalance::AutoBalance(CanvasDocument &doc, const CanvasViewState &view, CardImages &images)
    : doc_(doc), view_(view), images_(images), self_(std::make_shared<AutoBalance *>(this)) {}

AutoBalance::~AutoBalance() {
    *self_ = nullptr;
}

AutoBalance::Key AutoBalance::currentKey() const {
    return {analysedPicture(doc_, view_).cacheKey(), doc_.image().pointSize, epoch_};
}

void AutoBalance::invalidate() {
    ++epoch_;
    known_.reset();
}

bool AutoBalance::update() {
    if (!doc_.framing.bgAutoBalance || doc_.cachedBalancedRect)
        return false;
    const Key key = currentKey();
    if (known_ && known_->first == key) {
        // Known for this picture: nothing to balance, or a rectangle a cache drop forgot.
        if (known_->second.rect) {
            apply(known_->second);
            // Called before a draw: the owner re-lays out after it, not inside it.
            std::weak_ptr<AutoBalance *> weak = self_;
            Dispatch::onMain([weak] {
                if (const auto self = weak.lock(); self && *self && (*self)->onApplied)
                    (*self)->onApplied();
            });
        }
        return false;
    }
    if (running_ && *running_ == key)
        return false;
    running_ = key;
    ++started_;
    const QImage picture = analysedPicture(doc_, view_); // shared, read-only on the worker
    const QSizeF points = doc_.image().pointSize;
    std::weak_ptr<AutoBalance *> weak = self_;
    Dispatch::background([weak, key, picture, points] {
        ContentDetect::Balance result = ContentDetect::computeBalancedRect(picture, points);
        Dispatch::onMain([weak, key, result = std::move(result)] {
            if (const auto self = weak.lock(); self && *self)
                (*self)->finished(key, result);
        });
    });
    return true;
}

void AutoBalance::finished(const Key &key, const ContentDetect::Balance &result) {
    if (running_ == key)
        running_.reset();
    if (!(key == currentKey())) {
        ++dropped_;
        update(); // the picture shown now
        return;
    }
    known_ = std::make_pair(key, result);
    if (!doc_.framing.bgAutoBalance)
        return; // kept for when it is turned on again
    apply(result);
    if (onApplied)
        onApplied();
}

void AutoBalance::apply(const ContentDetect::Balance &result) {
    clipped_ = result.clipped;
    images_.balancedBG = result.bg;
    images_.balancedPlane = result.plane;
    images_.dropBalance();
    doc_.cachedBalancedRect = result.rect;
}

} // namespace pictavo
