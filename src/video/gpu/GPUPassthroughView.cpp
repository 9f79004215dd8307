#include "video/gpu/GPUPassthroughView.h"

#include "imaging/ClipColorGrade.h"
#include "platform/DebugLog.h"
#include "platform/GlCoreProfile.h"
#include "video/gpu/GPUGradeBox.h"
#include "video/gpu/GPUGradeShader.h"
#include "video/playback/CurveCube.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <algorithm>

namespace pictavo {

GPUPassthroughView::GPUPassthroughView(std::shared_ptr<const GPUGradeBox> grade, QWidget *parent)
    : QOpenGLWidget(parent), grade_(std::move(grade)) {
    setFormat(surfaceFormat());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QSurfaceFormat GPUPassthroughView::surfaceFormat() {
    QSurfaceFormat format = GlCoreProfile::format();
    format.setAlphaBufferSize(8);
    return format;
}

GPUPassthroughView::~GPUPassthroughView() {
    if (context() && gl_) {
        makeCurrent();
        release();
        doneCurrent();
    }
}

void GPUPassthroughView::release() {
    program_.reset();
    if (frameTexture_)
        gl_->glDeleteTextures(1, &frameTexture_);
    if (cubeTexture_)
        gl_->glDeleteTextures(1, &cubeTexture_);
    if (vao_)
        gl_->glDeleteVertexArrays(1, &vao_);
    frameTexture_ = cubeTexture_ = vao_ = 0;
    textureSize_ = QSize();
    gl_ = nullptr;
}

void GPUPassthroughView::setFrame(QImage frame) {
    frame_ = std::move(frame);
    frameDirty_ = true;
    uploaded_ = false;
    update();
}

void GPUPassthroughView::setOpacity(double opacity) {
    // Set on every display tick: only a change asks for a repaint.
    const double clamped = std::clamp(opacity, 0.0, 1.0);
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
        DebugLog::log(
            ("GPUPassthroughView: grade shader did not build: " + program_->log()).toStdString());
        release();
        return;
    }
    gl_->glGenVertexArrays(1, &vao_);
    const auto makeTexture = [this](GLenum target) {
        GLuint t = 0;
        gl_->glGenTextures(1, &t);
        gl_->glBindTexture(target, t);
        gl_->glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_->glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_->glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl_->glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        return t;
    };
    frameTexture_ = makeTexture(GL_TEXTURE_2D);
    cubeTexture_ = makeTexture(GL_TEXTURE_3D);
}

void GPUPassthroughView::uploadCube() {
    const QByteArray cube = grade_->values().cube;
    if (cube.constData() == uploadedCube_.constData() && cube.size() == uploadedCube_.size())
        return;
    uploadedCube_ = cube;
    hasCube_ = cube.size() == CurveCube::byteCount;
    if (!hasCube_)
        return;
    const int n = CurveCube::dimension;
    gl_->glBindTexture(GL_TEXTURE_3D, cubeTexture_);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA32F, n, n, n, 0, GL_RGBA, GL_FLOAT,
                      cube.constData());
}

void GPUPassthroughView::paintGL() {
    if (!gl_ || failed_)
        return;
    gl_->glClearColor(0, 0, 0, 0);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    if (frameDirty_ && !frame_.isNull()) {
        const QImage upload = frame_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        gl_->glBindTexture(GL_TEXTURE_2D, frameTexture_);
        gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, int(upload.bytesPerLine() / 4));
        // ARGB32 in memory on a little-endian machine is B, G, R, A. A frame of the size held
        // refills the texture in place: new storage for every frame costs a clear of it too.
        if (upload.size() == textureSize_) {
            gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, upload.width(), upload.height(), GL_BGRA,
                                 GL_UNSIGNED_BYTE, upload.constBits());
        } else {
            gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, upload.width(), upload.height(), 0,
                              GL_BGRA, GL_UNSIGNED_BYTE, upload.constBits());
            textureSize_ = upload.size();
        }
        gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        frameDirty_ = false;
        uploaded_ = true;
    }
    if (!uploaded_)
        return;
    uploadCube();
    const GPUGradeBox::Values v = grade_->values();
    const auto gains = ClipColorGrade::temperatureGains(v.params.temperature);
    program_->bind();
    program_->setUniformValue("frame", 0);
    program_->setUniformValue("cube", 1);
    program_->setUniformValue("hasCube", hasCube_);
    program_->setUniformValue("brightness", float(v.params.brightness));
    program_->setUniformValue("contrast", float(v.params.contrast));
    program_->setUniformValue("saturation", float(v.params.saturation));
    program_->setUniformValue("gains", float(gains[0]), float(gains[1]), float(gains[2]));
    program_->setUniformValue("opacity", float(opacity_));
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_2D, frameTexture_);
    gl_->glActiveTexture(GL_TEXTURE1);
    gl_->glBindTexture(GL_TEXTURE_3D, cubeTexture_);
    gl_->glBindVertexArray(vao_);
    gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl_->glBindVertexArray(0);
    gl_->glActiveTexture(GL_TEXTURE0);
    program_->release();
}

} // namespace pictavo
