/*
 * Keeps a glyph atlas in a square OpenGL texture, single-channel for grayscale and RGBA otherwise.
 * `allocate` prepares a new texture and swaps it in only once that has succeeded; `upload` then
 * fills rectangles of it. Both, and the destructor, issue GL calls, so the texture's context must
 * be current.
 */
#include "terminal/view/gpu/GlAtlasTexture.h"

#include <QOpenGLFunctions_3_3_Core>

namespace pictavo::term {

namespace {

GLenum externalFormat(GlyphAtlasFormat format) {
    // Names the channel order of the source bytes; the texture is RGBA8, and GL reorders the
    // channels while copying.
    return format == GlyphAtlasFormat::grayscale ? GL_RED : GL_BGRA;
}

} // namespace

GlAtlasTexture::GlAtlasTexture(QOpenGLFunctions_3_3_Core &gl, GlyphAtlasFormat format)
    : gl_(gl), format_(format) {}

GlAtlasTexture::~GlAtlasTexture() {
    if (id_ != 0)
        gl_.glDeleteTextures(1, &id_);
}

bool GlAtlasTexture::allocate(std::int64_t side) {
    GLint limit = 0;
    gl_.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (side <= 0 || side > limit)
        return false;
    // Drains errors left by earlier calls, so that the check below reports only this allocation.
    while (gl_.glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 0;
    gl_.glGenTextures(1, &texture);
    gl_.glBindTexture(GL_TEXTURE_2D, texture);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const GLint internal = format_ == GlyphAtlasFormat::grayscale ? GL_R8 : GL_RGBA8;
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, internal, GLsizei(side), GLsizei(side), 0,
                     externalFormat(format_), GL_UNSIGNED_BYTE, nullptr);
    if (gl_.glGetError() != GL_NO_ERROR) {
        // `id_` and `side_` still describe the old texture, but it is no longer bound: deleting
        // the bound one resets the binding to 0.
        gl_.glDeleteTextures(1, &texture);
        return false;
    }
    if (id_ != 0)
        gl_.glDeleteTextures(1, &id_);
    id_ = texture;
    side_ = side;
    return true;
}

void GlAtlasTexture::upload(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                            const std::uint8_t *data, std::int64_t rowStride) {
    if (id_ == 0 || x1 <= x0 || y1 <= y0)
        return;
    const std::int64_t bpp = bytesPerPixel(format_);
    gl_.glBindTexture(GL_TEXTURE_2D, id_);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts the row length in pixels: a stride of 2048 bytes at 4 bytes per pixel gives 512.
    gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowStride / bpp));
    gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x0), GLint(y0), GLsizei(x1 - x0), GLsizei(y1 - y0),
                        externalFormat(format_), GL_UNSIGNED_BYTE,
                        data + y0 * rowStride + x0 * bpp);
    // Back to GL's defaults, since this state belongs to the context and would skew other uploads.
    gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

} // namespace pictavo::term
