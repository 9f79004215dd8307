#pragma once

#include "terminal/view/gpu/GpuCellRecords.h"

#include <QOpenGLShaderProgram>
#include <QSizeF>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QOpenGLFunctions_3_3_Core;

namespace pictavo::term {

// The instanced cell programs of the GPU renderer and their blending: flat cells with straight
// alpha (or no blending, for the backgrounds of a translucent view), atlas cells premultiplied.
// Each list is one instanced draw of six corners per record. Made, used and destroyed with the
// same OpenGL 3.3 core context current.
class GlCellPipelines {
public:
    enum class Blend { straight, premultiplied, off };
    enum class Atlas { grayscale, color };

    // Nothing when a program does not compile or link; `error` then says which and why.
    static std::unique_ptr<GlCellPipelines> create(QOpenGLFunctions_3_3_Core &gl,
                                                   std::string *error = nullptr);
    ~GlCellPipelines();
    GlCellPipelines(const GlCellPipelines &) = delete;
    GlCellPipelines &operator=(const GlCellPipelines &) = delete;

    // Draws into the bound framebuffer, whose size in pixels is `viewport`.
    void drawColorCells(const std::vector<ColorCell> &cells, QSizeF viewport, Blend blend);
    void drawTextCells(const std::vector<TextCell> &cells, QSizeF viewport, Atlas atlas,
                       unsigned texture);

private:
    explicit GlCellPipelines(QOpenGLFunctions_3_3_Core &gl) : gl_(gl) {}
    void upload(const void *data, std::size_t bytes);
    void setBlend(Blend blend);

    QOpenGLFunctions_3_3_Core &gl_;
    QOpenGLShaderProgram colorProgram_;
    QOpenGLShaderProgram textGrayProgram_;
    QOpenGLShaderProgram textProgram_;
    unsigned colorVao_ = 0;
    unsigned textVao_ = 0;
    unsigned buffer_ = 0;
    std::size_t bufferBytes_ = 0;
};

} // namespace pictavo::term
