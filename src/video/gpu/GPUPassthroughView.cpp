/*
 * Draws one movie frame with its grade through OpenGL, doing the GPU work inside the widget's
 * paint. A setter stores its value and asks for a repaint; paintGL then uploads a waiting frame,
 * refreshes the curve cube if it changed, reads the grade box and draws a single quad. The flags
 * frameDirty_ and uploaded_ carry a frame from setFrame to the screen. A null gl_ or a set failed_
 * turns painting into a no-op, so callers need no checks of their own.
 */
#include "video/gpu/GPUPassthroughView.h"

#include "imaging/ClipColorGrade.h"
#include "platform/DebugLog.h"
#include "platform/GlCoreProfile.h"
#include "video/gpu/GPUGradeBox.h"
#include "video/gpu/GPUGradeShader.h"
#include "video/playback/CurveCube.h"

#include <QGenericMatrix>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <algorithm>

namespace pictavo {

GPUPassthroughView::GPUPassthroughView(std::shared_ptr<const GPUGradeBox> grade, QWidget *parent)
    : QOpenGLWidget(parent), grade_(std::move(grade)) {
    // The format counts when the widget's context is made, so it is set here, before the first
    // show.
    setFormat(surfaceFormat());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QSurfaceFormat GPUPassthroughView::surfaceFormat() {
    QSurfaceFormat format = GlCoreProfile::format();
    // Without alpha bits the transparent clear and the layer opacity could not let the canvas show
    // through.
    format.setAlphaBufferSize(8);
    return format;
}

GPUPassthroughView::~GPUPassthroughView() {
    // A null gl_ means that initialisation did not run or did not succeed, or that release has
    // already run, so nothing is left to delete.
    if (context() && gl_) {
        makeCurrent();
        release();
        doneCurrent();
    }
}

// The context must be current here. Each name is zeroed once deleted, so that none is deleted
// twice, and gl_ is cleared last because the deletions go through it.
void GPUPassthroughView::release() {
    program_.reset();
    for (unsigned *t : {&frameTexture_, &cubeTexture_, &planeTextures_[0], &planeTextures_[1],
                        &planeTextures_[2]})
        if (*t) {
            gl_->glDeleteTextures(1, t);
            *t = 0;
        }
    if (vao_)
        gl_->glDeleteVertexArrays(1, &vao_);
    vao_ = 0;
    frameStorage_ = {};
    for (Storage &held : planeStorage_)
        held = {};
    gl_ = nullptr;
}

void GPUPassthroughView::prepare() {
    // Reading the surface back makes it ready to draw; nothing is shown.
    if (!gl_ && !failed_)
        grabFramebuffer();
}

void GPUPassthroughView::setFrame(VideoPicture frame) {
    frame_ = std::move(frame);
    frameDirty_ = true;
    // Cleared here and set again in paintGL, so frameUploaded answers for this frame and not for
    // the one before it. Of two frames set before one paint, just the second is uploaded.
    uploaded_ = false;
    update();
}

void GPUPassthroughView::setOpacity(double opacity) {
    // Set on every display tick: only a change asks for a repaint.
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    // The clamped value is compared: 1.3 is held as 1, so passing 1.3 again costs no repaint.
    if (clamped == opacity_)
        return;
    opacity_ = clamped;
    update();
}

void GPUPassthroughView::initializeGL() {
    const QSurfaceFormat got = context()->format();
    if (!GlCoreProfile::granted(got)) {
        failed_ = true;
        DebugLog::log(QStringLiteral("GPUPassthroughView: no OpenGL 3.3 core context (got %1.%2)")
                          .arg(got.majorVersion())
                          .arg(got.minorVersion())
                          .toStdString());
        return;
    }
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context());
    if (!gl_) {
        failed_ = true;
        DebugLog::log("GPUPassthroughView: OpenGL 3.3 core functions unavailable");
        return;
    }
    // The context can go before the widget does, for instance when the widget moves to another
    // window, and its objects can be deleted only while it still exists.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        release();
        doneCurrent();
    });
    program_ = std::make_unique<QOpenGLShaderProgram>();
    if (!program_->addShaderFromSourceCode(QOpenGLShader::Vertex, GPUGradeShader::vertexSource()) ||
        !program_->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                           GPUGradeShader::fragmentSource()) ||
        !program_->link()) {
        failed_ = true;
        // The log is read before release, which destroys the program that holds it.
        DebugLog::log(
            ("GPUPassthroughView: grade shader did not build: " + program_->log()).toStdString());
        release();
        return;
    }
    // The quad has no vertex attributes, but the core profile still refuses to draw without a
    // vertex array bound.
    gl_->glGenVertexArrays(1, &vao_);
    const auto makeTexture = [this](GLenum target) {
        GLuint t = 0;
        gl_->glGenTextures(1, &t);
        gl_->glBindTexture(target, t);
        // Only level 0 is ever uploaded. The default minifying filter expects mipmaps, and without
        // them the texture would be incomplete and sample as black.
        gl_->glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_->glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_->glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl_->glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        return t;
    };
    frameTexture_ = makeTexture(GL_TEXTURE_2D);
    cubeTexture_ = makeTexture(GL_TEXTURE_3D);
    for (unsigned &t : planeTextures_)
        t = makeTexture(GL_TEXTURE_2D);
}

void GPUPassthroughView::uploadCube() {
    const QByteArray cube = grade_->values().cube;
    // The box hands out a shared copy, so pointer and size tell whether this cube is the one
    // uploaded without comparing its contents.
    if (cube.constData() == uploadedCube_.constData() && cube.size() == uploadedCube_.size())
        return;
    uploadedCube_ = cube;
    // Any other size, empty included, turns the curve off: the upload below reads n³ texels of
    // four floats whatever the array's length, which for n = 64 is 4,194,304 bytes.
    hasCube_ = cube.size() == CurveCube::byteCount;
    if (!hasCube_)
        return;
    const int n = CurveCube::dimension;
    gl_->glBindTexture(GL_TEXTURE_3D, cubeTexture_);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA32F, n, n, n, 0, GL_RGBA, GL_FLOAT,
                      cube.constData());
}

void GPUPassthroughView::upload(unsigned texture, Storage &held, unsigned internalFormat,
                                unsigned format, QSize size, int rowPixels, const void *pixels) {
    gl_->glBindTexture(GL_TEXTURE_2D, texture);
    // The row length is in pixels and skips the padding after each row: a width of 1920 with
    // rowPixels 2048 passes over 128 pixels.
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    // Storage of the size held is refilled in place: new storage for every frame costs a clear
    // of it too.
    if (held.size == size && held.format == internalFormat) {
        gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), format,
                             GL_UNSIGNED_BYTE, pixels);
    } else {
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), size.width(), size.height(), 0,
                          format, GL_UNSIGNED_BYTE, pixels);
        held = {size, internalFormat};
    }
    // Row length is context state. Left set, it would skew the cube upload that follows in the
    // same paint, whose rows are tightly packed.
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GPUPassthroughView::uploadFrame() {
    if (const std::shared_ptr<const YUVPlanes> &planes = frame_.planes) {
        // One byte a sample (two for NV12's CbCr pairs), rows as the decoder laid them out.
        gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        upload(planeTextures_[0], planeStorage_[0], GL_R8, GL_RED, planes->size(),
               planes->stride(0), planes->data(0));
        if (planes->layout() == YUVPlanes::Layout::ThreePlanes) {
            for (int p = 1; p < 3; ++p)
                upload(planeTextures_[p], planeStorage_[p], GL_R8, GL_RED, planes->chromaSize(),
                       planes->stride(p), planes->data(p));
            source_ = 1;
        } else {
            // The stride is in bytes and a CbCr pair takes two, so a stride of 1920 is a row
            // length of 960.
            upload(planeTextures_[1], planeStorage_[1], GL_RG8, GL_RG, planes->chromaSize(),
                   planes->stride(1) / 2, planes->data(1));
            source_ = 2;
        }
        gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Kept in members because a repaint without a new frame, such as after an opacity change,
        // draws the same planes again.
        yuvToRGB_ = yuvToRGB(planes->matrix(), planes->fullRange());
        yuvOffsets_ = yuvOffsets(planes->fullRange());
        return;
    }
    const QImage image = frame_.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // ARGB32 in memory on a little-endian machine is B, G, R, A.
    upload(frameTexture_, frameStorage_, GL_RGBA8, GL_BGRA, image.size(),
           int(image.bytesPerLine() / 4), image.constBits());
    source_ = 0;
}

void GPUPassthroughView::paintGL() {
    if (!gl_ || failed_)
        return;
    gl_->glClearColor(0, 0, 0, 0);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    if (frameDirty_ && !frame_.isNull()) {
        uploadFrame();
        frameDirty_ = false;
        uploaded_ = true;
    }
    // A null frame is not uploaded, so after one is set the surface stays at the transparent
    // clear.
    if (!uploaded_)
        return;
    uploadCube();
    const GPUGradeBox::Values v = grade_->values();
    const auto gains = ClipColorGrade::temperatureGains(v.params.temperature);
    program_->bind();
    program_->setUniformValue("frame", 0);
    // The cube keeps a unit of its own even when there is no curve: OpenGL rejects a draw in which
    // a 2D and a 3D sampler name the same unit.
    program_->setUniformValue("cube", 1);
    program_->setUniformValue("hasCube", hasCube_);
    program_->setUniformValue("brightness", float(v.params.brightness));
    program_->setUniformValue("contrast", float(v.params.contrast));
    program_->setUniformValue("saturation", float(v.params.saturation));
    program_->setUniformValue("gains", float(gains[0]), float(gains[1]), float(gains[2]));
    program_->setUniformValue("opacity", float(opacity_));
    program_->setUniformValue("source", source_);
    program_->setUniformValue("chromaB", 2);
    program_->setUniformValue("chromaR", 3);
    // QMatrix3x3 takes the nine floats row by row and Qt passes them on in GLSL's column order, so
    // the array is row-major.
    program_->setUniformValue("yuvToRgb", QMatrix3x3(yuvToRGB_.data()));
    program_->setUniformValue("yuvOffset", yuvOffsets_[0], yuvOffsets_[1], yuvOffsets_[2]);
    gl_->glActiveTexture(GL_TEXTURE0);
    // Unit 0 holds the whole picture or just its luma. The units bound from here on must match the
    // sampler numbers set above.
    gl_->glBindTexture(GL_TEXTURE_2D, source_ == 0 ? frameTexture_ : planeTextures_[0]);
    gl_->glActiveTexture(GL_TEXTURE1);
    gl_->glBindTexture(GL_TEXTURE_3D, cubeTexture_);
    gl_->glActiveTexture(GL_TEXTURE2);
    gl_->glBindTexture(GL_TEXTURE_2D, planeTextures_[1]);
    gl_->glActiveTexture(GL_TEXTURE3);
    gl_->glBindTexture(GL_TEXTURE_2D, planeTextures_[2]);
    gl_->glBindVertexArray(vao_);
    gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl_->glBindVertexArray(0);
    gl_->glActiveTexture(GL_TEXTURE0);
    program_->release();
}

} // namespace pictavo
