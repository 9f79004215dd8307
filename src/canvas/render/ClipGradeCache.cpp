/*
 * Returns a clip's frame with its colour grade, reusing the index's entry while both the frame's
 * cacheKey and the grade key match.
 */
#include "canvas/render/ClipGradeCache.h"

#include "document/Annotation.h"
#include "imaging/ClipColorGrade.h"

namespace pictavo {

QImage ClipGradeCache::graded(const QImage &frame, std::int64_t index, const Annotation &clip) {
    const ClipColorGrade::Params params{clip.clipColorBrightness, clip.clipColorContrast,
                                        clip.clipColorSaturation, clip.clipColorTemperature,
                                        clip.clipColorCurve};
    std::unique_lock lock(mutex_);
    if (ClipColorGrade::isNeutral(params)) {
        entries_.erase(index);
        return frame;
    }
    const QString key = clip.clipColorKey();
    if (const auto it = entries_.find(index);
        it != entries_.end() && it->second.frame == frame.cacheKey() && it->second.key == key)
        return it->second.graded;
    // Grading runs unlocked so other threads are not held up. Two may then grade the same frame,
    // and the later one simply overwrites the entry.
    lock.unlock();
    QImage result = ClipColorGrade::apply(frame, params);
    lock.lock();
    // Replaces the index's previous frame, so entries do not pile up during playback.
    entries_[index] = {frame.cacheKey(), key, result};
    return result;
}

std::size_t ClipGradeCache::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace pictavo
