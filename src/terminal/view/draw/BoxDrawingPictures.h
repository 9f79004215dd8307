#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <unordered_map>

namespace pictavo::term {

// Finished pictures of whole-pixel box drawings (BoxDrawingRenderer::boxesOnly) over a cell's
// background: the cell drawn once by the renderer into an image filled with the background's
// pixel, so that a copy equals drawing it in place over that background. Keyed by everything
// the drawing depends on; a few dozen entries in practice, dropped together when many more.
class BoxDrawingPictures {
public:
    struct Key {
        char32_t codePoint = 0;
        int width = 0, height = 0; // device pixels of the cell
        int baseThickness = 0;     // device pixels
        QRgba64 foreground{};
        QRgb background = 0; // the pixel under the cell, in the image's format
        QImage::Format format = QImage::Format_Invalid;
        bool operator==(const Key &) const = default;
    };

    const QImage &picture(const Key &key, double scale);
    void clear() { pictures_.clear(); }
    std::size_t size() const { return pictures_.size(); }

private:
    struct KeyHash {
        std::size_t operator()(const Key &k) const;
    };
    static constexpr std::size_t limit = 4096;
    std::unordered_map<Key, QImage, KeyHash> pictures_;
};

} // namespace pictavo::term
