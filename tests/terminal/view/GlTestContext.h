#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <memory>

namespace pictavo::term::test {

// An OpenGL 3.3 core context made current on an offscreen surface, for tests that read back
// what the GPU holds (Mesa's llvmpipe under Xvfb or the offscreen platform).
class GlTestContext {
public:
    GlTestContext() {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        // KHR_debug reports every GL error the test causes (GlDebugLog).
        format.setOption(QSurfaceFormat::DebugContext);
        surface_.setFormat(format);
        surface_.create();
        context_.setFormat(format);
        if (!context_.create() || !context_.makeCurrent(&surface_))
            return;
        const QSurfaceFormat granted = context_.format();
        if (granted.majorVersion() * 10 + granted.minorVersion() < 33)
            return;
        gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&context_);
        if (gl_ && !gl_->initializeOpenGLFunctions())
            gl_ = nullptr;
    }
    ~GlTestContext() { context_.doneCurrent(); }

    // Null when no 3.3 core context could be made.
    QOpenGLFunctions_3_3_Core *gl() const { return gl_; }

private:
    QOffscreenSurface surface_;
    QOpenGLContext context_;
    QOpenGLFunctions_3_3_Core *gl_ = nullptr;
};

} // namespace pictavo::term::test

// Skips where no X display can lend OpenGL (a plain run without Xvfb); fails when one is there
// and still no 3.3 core context comes.
#define PICTAVO_REQUIRE_GL(context)                                                                \
    do {                                                                                           \
        if (!(context).gl()) {                                                                     \
            if (qEnvironmentVariableIsEmpty("DISPLAY"))                                            \
                GTEST_SKIP() << "SKIPPED: no X display for OpenGL";                                \
            FAIL() << "no OpenGL 3.3 core context";                                                \
        }                                                                                          \
    } while (false)
