#pragma once

#include "video/sources/VideoPicture.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QString>
#include <array>
#include <memory>

class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;

namespace pictavo {

class GPUGradeBox;

// The host of one movie clip over the canvas: an OpenGL 3.3 core surface that draws the clip's
// current frame stretched over its whole rectangle, graded with the clip's grade box, at the
// layer opacity. A frame handed over as YCbCr planes is uploaded plane by plane and turned into
// RGB by the shader, with the frame's matrix and range. It never takes mouse events. Frames are
// handed over and uploaded on the GUI thread.
class GPUPassthroughView : public QOpenGLWidget {
    Q_OBJECT

public:
    GPUPassthroughView(std::shared_ptr<const GPUGradeBox> grade, QWidget *parent = nullptr);
    ~GPUPassthroughView() override;

    // OpenGL 3.3 core with an alpha channel: what the surface asks for.
    static QSurfaceFormat surfaceFormat();

    // Makes the surface's context and builds its shader now, while it is hidden (its window
    // shown): left to its first show, that work would hold up the display tick that shows it.
    void prepare();
    // The frame to show from now on (uploaded at the next paint).
    void setFrame(VideoPicture frame);
    void setFrame(QImage frame) { setFrame(VideoPicture{std::move(frame), nullptr}); }
    void setOpacity(double opacity);
    // A frame has been uploaded since the last setFrame.
    bool frameUploaded() const { return uploaded_; }
    // The context could not be made or the shader would not build (said in the diagnostic log).
    bool failed() const { return failed_; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    // A texture's storage: filled in place while the size and format stay.
    struct Storage {
        QSize size;
        unsigned format = 0;
    };
    void release();
    void uploadCube();
    void uploadFrame();
    void upload(unsigned texture, Storage &held, unsigned internalFormat, unsigned format,
                QSize size, int rowPixels, const void *pixels);

    std::shared_ptr<const GPUGradeBox> grade_;
    QOpenGLFunctions_3_3_Core *gl_ = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> program_;
    unsigned vao_ = 0, frameTexture_ = 0, cubeTexture_ = 0;
    unsigned planeTextures_[3] = {0, 0, 0};
    Storage frameStorage_, planeStorage_[3];
    VideoPicture frame_;
    // What the shader reads: 0 the BGRA texture, 1 three planes, 2 luma and CbCr pairs.
    int source_ = 0;
    std::array<float, 9> yuvToRGB_{};
    std::array<float, 3> yuvOffsets_{};
    bool frameDirty_ = false;
    bool uploaded_ = false;
    bool failed_ = false;
    QByteArray uploadedCube_; // kept so that a new cube never shares its address
    bool hasCube_ = false;
    double opacity_ = 1;
};

} // namespace pictavo
