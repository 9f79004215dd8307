#pragma once

#include <QObject>
#include <QOpenGLDebugLogger>
#include <atomic>
#include <string>

namespace pictavo::term {

// Listens to the current context's KHR_debug messages: errors and undefined behaviour go to the
// diagnostic log and are counted. Without KHR_debug (a context made without the debug flag)
// nothing is heard and `active` is false.
class GlDebugLog : public QObject {
public:
    GlDebugLog();
    bool active() const { return active_; }
    int errors() const { return errors_; }
    const std::string &lastError() const { return lastError_; }

private:
    void heard(const QOpenGLDebugMessage &message);

    QOpenGLDebugLogger logger_;
    bool active_ = false;
    std::atomic<int> errors_{0};
    std::string lastError_;
};

} // namespace pictavo::term
