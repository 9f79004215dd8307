#pragma once

#include "document/payload/CapturedImage.h"
#include "panels/PinnedWindowGeometry.h"

#include <QSizeF>
#include <memory>
#include <vector>

class QWidget;

namespace pictavo {

class PinnedContentView;

// A capture floating above ordinary windows on every desktop, without its transparent margins:
// it moves, resizes from its edges keeping its proportions, zooms, and on closing hands the
// capture back to a quick-access card. Main thread only.
class PinnedWindow {
public:
    // Builds the pin just above and right of the pointer and fades it in. It does not register
    // itself: the caller appends it to `pinned()`, which owns it.
    static std::shared_ptr<PinnedWindow> create(const CapturedImage &image);
    ~PinnedWindow();

    // The open pins; closing one removes it.
    static std::vector<std::shared_ptr<PinnedWindow>> &pinned();

    QWidget *panel() const { return panel_; }
    PinnedContentView *contentView() const { return content_; }
    double aspectRatio() const { return aspectRatio_; }
    QSizeF originalSize() const { return originalSize_; }
    const PinnedWindowGeometry::WidthRange &widthRange() const { return widthRange_; }
    const CapturedImage &sourceImage() const { return sourceImage_; }

private:
    explicit PinnedWindow(const CapturedImage &image);
    void close();
    void magnify(double increment);

    QWidget *panel_ = nullptr; // deleted when the pin goes, after its fade-out
    PinnedContentView *content_ = nullptr;
    double aspectRatio_ = 1;
    QSizeF originalSize_;
    PinnedWindowGeometry::WidthRange widthRange_;
    CapturedImage sourceImage_;
    bool closing_ = false;
};

} // namespace pictavo
