/*
 * Builds the three instanced programs and turns lists of cell records into draws. One vertex
 * buffer serves both vertex arrays: a draw call rewrites it from the start with its own records,
 * sets the blending, binds its program and array, then issues one instanced draw. The upload has
 * to come first, since the draw reads whatever the buffer holds. The record structs, the attribute
 * locations given here and the shaders' inputs must stay in step.
 */
#include "terminal/view/gpu/GlCellPipelines.h"

#include <QOpenGLFunctions_3_3_Core>
#include <cstddef>
#include <initializer_list>

namespace pictavo::term {

namespace {

// The && chain stops at the first step that fails, so the log reported is that step's. `error` may
// be null.
bool build(QOpenGLShaderProgram &program, const char *vertex, const char *fragment,
           std::string *error) {
    const QString base = QStringLiteral(":/terminal/gpu/");
    const bool ok = program.addShaderFromSourceFile(QOpenGLShader::Vertex, base + vertex) &&
                    program.addShaderFromSourceFile(QOpenGLShader::Fragment, base + fragment) &&
                    program.link();
    if (!ok && error)
        *error = std::string(vertex) + " + " + fragment + ": " + program.log().toStdString();
    return ok;
}

struct VertexAttribute {
    unsigned location;
    int floats;
    std::size_t offset;
};

// A vertex array reading one record per instance from `buffer`.
unsigned instancedArray(QOpenGLFunctions_3_3_Core &gl, unsigned buffer, std::size_t stride,
                        std::initializer_list<VertexAttribute> attributes) {
    unsigned array = 0;
    gl.glGenVertexArrays(1, &array);
    gl.glBindVertexArray(array);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const VertexAttribute &a : attributes) {
        gl.glEnableVertexAttribArray(a.location);
        // While a buffer is bound to GL_ARRAY_BUFFER, the last argument is a byte offset into it,
        // and the vertex array remembers that buffer. So the buffer is bound before the loop, and
        // `upload` can refill it later without touching the arrays.
        gl.glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                 reinterpret_cast<const void *>(a.offset));
        // Divisor 1 steps the attribute once per instance: the six corners of a cell all read the
        // same record.
        gl.glVertexAttribDivisor(a.location, 1);
    }
    gl.glBindVertexArray(0);
    return array;
}

} // namespace

std::unique_ptr<GlCellPipelines> GlCellPipelines::create(QOpenGLFunctions_3_3_Core &gl,
                                                         std::string *error) {
    std::unique_ptr<GlCellPipelines> p(new GlCellPipelines(gl));
    // The programs come before the buffer and arrays, so a failure here leaves those names 0 and
    // the destructor skips them. Both text programs use the same vertex shader, which is why one
    // vertex array serves them.
    if (!build(p->colorProgram_, "cell_color.vert", "color.frag", error) ||
        !build(p->textGrayProgram_, "cell_text.vert", "text_gray.frag", error) ||
        !build(p->textProgram_, "cell_text.vert", "text.frag", error))
        return nullptr;

    gl.glGenBuffers(1, &p->buffer_);
    // Colour keeps location 4 in both layouts; flat cells leave out 2 and 3, the texture
    // rectangle.
    p->colorVao_ = instancedArray(gl, p->buffer_, sizeof(ColorCell),
                                  {{0, 2, offsetof(ColorCell, position)},
                                   {1, 2, offsetof(ColorCell, size)},
                                   {4, 4, offsetof(ColorCell, color)}});
    p->textVao_ = instancedArray(gl, p->buffer_, sizeof(TextCell),
                                 {{0, 2, offsetof(TextCell, position)},
                                  {1, 2, offsetof(TextCell, size)},
                                  {2, 2, offsetof(TextCell, texOrigin)},
                                  {3, 2, offsetof(TextCell, texSize)},
                                  {4, 4, offsetof(TextCell, color)}});
    return p;
}

GlCellPipelines::~GlCellPipelines() {
    if (buffer_ != 0)
        gl_.glDeleteBuffers(1, &buffer_);
    if (colorVao_ != 0)
        gl_.glDeleteVertexArrays(1, &colorVao_);
    if (textVao_ != 0)
        gl_.glDeleteVertexArrays(1, &textVao_);
}

void GlCellPipelines::upload(const void *data, std::size_t bytes) {
    gl_.glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The storage grows but never shrinks. Uploads of 4800, 1200 and 6000 bytes allocate 4800,
    // overwrite the first 1200, then allocate 6000. Old bytes past the new data are not drawn,
    // because the instance count comes from the list.
    if (bytes > bufferBytes_) {
        gl_.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
        bufferBytes_ = bytes;
    } else {
        gl_.glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
    }
}

void GlCellPipelines::setBlend(Blend blend) {
    if (blend == Blend::off) {
        gl_.glDisable(GL_BLEND);
        return;
    }
    gl_.glEnable(GL_BLEND);
    gl_.glBlendEquation(GL_FUNC_ADD);
    // Straight red 1 at alpha 0.5 over red 0 gives 0.5; a premultiplied source already holds that
    // 0.5 and is taken by factor 1. Alpha uses GL_ONE in both modes, so 0.5 over 0.5 gives 0.75,
    // where GL_SRC_ALPHA would give 0.5.
    gl_.glBlendFuncSeparate(blend == Blend::premultiplied ? GL_ONE : GL_SRC_ALPHA,
                            GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlCellPipelines::drawColorCells(const std::vector<ColorCell> &cells, QSizeF viewport,
                                     Blend blend) {
    if (cells.empty())
        return;
    upload(cells.data(), cells.size() * sizeof(ColorCell));
    setBlend(blend);
    colorProgram_.bind();
    colorProgram_.setUniformValue("viewport", float(viewport.width()), float(viewport.height()));
    gl_.glBindVertexArray(colorVao_);
    gl_.glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(cells.size()));
    gl_.glBindVertexArray(0);
}

void GlCellPipelines::drawTextCells(const std::vector<TextCell> &cells, QSizeF viewport,
                                    Atlas atlas, unsigned texture) {
    if (cells.empty())
        return;
    upload(cells.data(), cells.size() * sizeof(TextCell));
    setBlend(Blend::premultiplied);
    QOpenGLShaderProgram &program = atlas == Atlas::grayscale ? textGrayProgram_ : textProgram_;
    program.bind();
    program.setUniformValue("viewport", float(viewport.width()), float(viewport.height()));
    // A sampler takes the number of a texture unit, not a texture name: 0 matches GL_TEXTURE0
    // below.
    program.setUniformValue("atlas", 0);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, texture);
    gl_.glBindVertexArray(textVao_);
    gl_.glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(cells.size()));
    gl_.glBindVertexArray(0);
}

} // namespace pictavo::term
