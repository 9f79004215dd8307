/*
 * Uploads a picture on first use and finds its texture again by key. `texture` and `keep` mark
 * entries as used; `endFrame` deletes the unmarked ones and clears the marks, so it belongs after
 * all of a frame's calls.
 */
#include "terminal/view/gpu/GlImageTextures.h"

#include <QOpenGLFunctions_3_3_Core>

namespace pictavo::term {

GlImageTextures::~GlImageTextures() {
    for (auto &[key, entry] : textures_)
        gl_.glDeleteTextures(1, &entry.id);
}

unsigned GlImageTextures::texture(const QImage &image) {
    if (image.isNull())
        return 0;
    // A new key inserts an entry with id 0, which is how a first use is told from a repeat.
    Entry &entry = textures_[image.cacheKey()];
    entry.used = true;
    if (entry.id)
        return entry.id;
    // B, G, R, A bytes in memory; the bottom row first, as the quads' texture coordinates expect.
    const QImage rows =
        image.convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored(false, true);
    gl_.glGenTextures(1, &entry.id);
    gl_.glBindTexture(GL_TEXTURE_2D, entry.id);
    // Scaled pictures keep hard pixel edges, as the painter draws them.
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The row length counts pixels, not bytes: a 400-byte line is 100. It is set back to 0 below
    // because the setting persists and would skew later uploads.
    gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rows.bytesPerLine() / 4));
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rows.width(), rows.height(), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, rows.constBits());
    gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    ++uploads_;
    return entry.id;
}

void GlImageTextures::keep(const QImage &image) {
    // An unknown key is ignored; uploading is left to `texture`.
    if (const auto it = textures_.find(image.cacheKey()); it != textures_.end())
        it->second.used = true;
}

void GlImageTextures::endFrame() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->second.used) {
            gl_.glDeleteTextures(1, &it->second.id);
            // `erase` answers the next entry, as the erased iterator can no longer be advanced.
            it = textures_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

} // namespace pictavo::term
