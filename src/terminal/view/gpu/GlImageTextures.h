#pragma once

#include <QImage>
#include <unordered_map>

class QOpenGLFunctions_3_3_Core;

namespace pictavo::term {

// The textures of the pictures a frame shows, found by the picture's cache key (a new key for
// every new or changed picture, so a replaced image never shows a stale texture). Textures not
// used by a frame are deleted at its end. Made, used and destroyed with the same context current.
class GlImageTextures {
public:
    explicit GlImageTextures(QOpenGLFunctions_3_3_Core &gl) : gl_(gl) {}
    ~GlImageTextures();
    GlImageTextures(const GlImageTextures &) = delete;
    GlImageTextures &operator=(const GlImageTextures &) = delete;

    // Premultiplied RGBA, bottom row first, sampled nearest and clamped; 0 for a null image.
    unsigned texture(const QImage &image);
    // Keeps the texture of a picture still on screen that this frame does not draw again.
    void keep(const QImage &image);
    // Deletes the textures no `texture` or `keep` call asked for since the last `endFrame`.
    void endFrame();

    std::size_t size() const { return textures_.size(); }
    std::uint64_t uploads() const { return uploads_; }

private:
    struct Entry {
        unsigned id = 0;
        bool used = false;
    };
    QOpenGLFunctions_3_3_Core &gl_;
    std::unordered_map<qint64, Entry> textures_;
    std::uint64_t uploads_ = 0;
};

} // namespace pictavo::term
