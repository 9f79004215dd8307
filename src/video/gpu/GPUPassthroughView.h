#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <QString>
#include <memory>

class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;

namespace pictavo {

class GPUGradeBox;

// The host of one movie clip over the canvas: an OpenGL 3.3 core surface that draws the clip's
// current frame stretched over its whole rectangle, graded with the clip's grade box, at the
// layer opacity. It never takes mouse events. Frames are handed over and uploaded on the GUI
// thread.
class GPUPassthroughView : public QOpenGLWidget {
    Q_OBJECT

public:
    GPUPassthroughView(std::shared_ptr<const GPUGradeBox> grade, QWidget *parent = nullptr);
    ~GPUPassthroughView() override;

    // OpenGL 3.3 core with an alpha channel: what the surface asks for.
    static QSurfaceFormat surfaceFormat();

    // The frame to show from now on (uploaded at the next paint).
    void setFrame(QImage frame);
    void setOpacity(double opacity);
    // A frame has been uploaded since the last setFrame.
    bool frameUploaded() const { return uploaded_; }
    // The context could not be made or the shader would not build (said in the diagnostic log).
    bool failed() const { return failed_; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void release();
    void uploadCube();

    std::shared_ptr<const GPUGradeBox> grade_;
    QOpenGLFunctions_3_3_Core *gl_ = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> program_;
    unsigned vao_ = 0, frameTexture_ = 0, cubeTexture_ = 0;
    QSize textureSize_; // the frame texture's storage
    QImage frame_;
    bool frameDirty_ = false;
    bool uploaded_ = false;
    bool failed_ = false;
    QByteArray uploadedCube_; // kept so that a new cube never shares its address
    bool hasCube_ = false;
    double opacity_ = 1;
};

} // namespace pictavo
