#pragma once

#include <QSurfaceFormat>

namespace pictavo::GlCoreProfile {

// The format the program's OpenGL surfaces ask for: desktop OpenGL 3.3, core profile.
inline QSurfaceFormat format() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    return f;
}

// Whether a context's granted format is what format() asked for (a driver may hand back less).
inline bool granted(const QSurfaceFormat &got) {
    return got.profile() == QSurfaceFormat::CoreProfile && got.version() >= qMakePair(3, 3);
}

} // namespace pictavo::GlCoreProfile
