#include "platform/webengine/EngineProfile.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <cstdlib>
#include <functional>
#include <unistd.h>

// Qt's own setter of the context every OpenGL context made later shares with (exported by
// QtGui; its header is private).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace pictavo::webengine {

namespace {

QOpenGLContext *madeShareContext = nullptr;

void deleteShareContext() {
    if (QOpenGLContext::globalShareContext() == madeShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete madeShareContext;
    madeShareContext = nullptr;
}

// Qt WebEngine reads the format of the OpenGL context shared with the widgets when it starts,
// and crashes when there is none. Linked into the program, its start-up routine has Qt make one
// before the application object, at every start; opened later, the module makes it here, at the
// first page. Nothing is drawn with it: the pages are composited in software.
void makeShareContext() {
    if (QOpenGLContext::globalShareContext())
        return;
    madeShareContext = new QOpenGLContext;
    madeShareContext->setFormat(QSurfaceFormat::defaultFormat());
    if (!madeShareContext->create())
        note("web: no OpenGL context could be made for the engine to share");
    qt_gl_set_global_share_context(madeShareContext);
    qAddPostRoutine(deleteShareContext);
}

std::function<void(const std::string &)> &logLine() {
    static std::function<void(const std::string &)> line;
    return line;
}

// Lets through only what a page needs to show local content: its own file, local pictures by
// absolute path, and inline data. Everything else (http, https, ws, ftp, ...) is refused before
// a connection is made.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String("file") || scheme == QLatin1String("data") ||
            scheme == QLatin1String("blob"))
            return;
        info.block(true);
        note("web: blocked a request for a " + scheme.toStdString() + " address");
    }
};

} // namespace

void note(const std::string &line) {
    if (logLine())
        logLine()(line);
}

void setLog(std::function<void(const std::string &)> line) {
    logLine() = std::move(line);
}

void prepareProcess() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // Chromium refuses to start its sandbox as root; the pages are loaded with no network and
    // the scripts are our own, the sandbox's absence is the engine's usual answer here.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Pages are drawn in software: the offscreen view is read back anyway, and on a display
    // without GPU (Xvfb, the offscreen platform) the GPU process only fails and retries. This is
    // also why the context the engine shares need not be the widgets' own (makeShareContext).
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        flags += " --disable-gpu";
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed().constData(), 1);
    makeShareContext();
}

QWebEngineProfile *localProfile() {
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        prepareProcess();
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        auto *interceptor = new LocalOnlyInterceptor;
        interceptor->setParent(profile);
        profile->setUrlRequestInterceptor(interceptor);
        QWebEngineSettings *s = profile->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    }
    return profile;
}

} // namespace pictavo::webengine
