/*
 * Connects Qt's OpenGL debug logger to the diagnostic log and remembers the text of the last
 * message it passed on.
 */
#include "terminal/view/gpu/GlDebugLog.h"

#include "platform/DebugLog.h"

namespace pictavo::term {

GlDebugLog::GlDebugLog() {
    active_ = logger_.initialize();
    if (!active_)
        return;
    QObject::connect(&logger_, &QOpenGLDebugLogger::messageLogged, this,
                     [this](const QOpenGLDebugMessage &message) { heard(message); });
    // Synchronous logging delivers a message inside the GL call that raised it, on that call's
    // thread.
    logger_.startLogging(QOpenGLDebugLogger::SynchronousLogging);
}

void GlDebugLog::heard(const QOpenGLDebugMessage &message) {
    const auto type = message.type();
    if (type != QOpenGLDebugMessage::ErrorType &&
        type != QOpenGLDebugMessage::UndefinedBehaviorType)
        return;
    ++errors_;
    lastError_ = message.message().toStdString();
    DebugLog::log("GlError: " + lastError_);
}

} // namespace pictavo::term
