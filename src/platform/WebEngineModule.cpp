#include "platform/WebEngineModule.h"

#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>

namespace pictavo {

namespace {

QtMessageHandler passOn = nullptr;

// Qt WebEngine's start-up routine, run when the module is opened, warns that it came after the
// application object and asks for settings that only GPU compositing needs; the module makes
// what the engine does need itself. Every other message passes on.
void quietLateStart(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (text.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")))
        return;
    passOn(type, context, text);
}

struct OpenedModule {
    WebEngineModule *module = nullptr;
    QString error;
};

OpenedModule openModule() {
    OpenedModule opened;
    if (!QCoreApplication::instance()) {
        opened.error = QStringLiteral("the web engine needs the application object first");
        DebugLog::log("web: " + opened.error.toStdString());
        return opened;
    }
    QStringList tried;
    for (const QString &folder : WebEngineModule::searchPaths()) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(webEngineModuleFileName));
        if (!QFileInfo::exists(file))
            continue;
        // Local: the engine's symbols are for the module alone; now: a missing symbol fails
        // here, not at the first page.
        passOn = qInstallMessageHandler(quietLateStart);
        void *library = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        qInstallMessageHandler(passOn);
        if (!library) {
            const char *why = dlerror();
            tried << file + QStringLiteral(" (") + QString::fromLocal8Bit(why ? why : "?") +
                         QLatin1Char(')');
            continue;
        }
        auto entry = reinterpret_cast<WebEngineModuleEntry>(
            dlsym(library, webEngineModuleEntryName));
        if (!entry) {
            tried << file + QStringLiteral(" (no entry point)");
            dlclose(library);
            continue;
        }
        // Kept open for the life of the process: the engine cannot be unloaded.
        static const WebEngineHost host{.log = [](const std::string &line) {
            DebugLog::log(line);
        }};
        opened.module = entry(host);
        DebugLog::log("web: opened " + file.toStdString());
        return opened;
    }
    opened.error = tried.isEmpty()
                       ? QStringLiteral("%1 is in none of %2")
                             .arg(QString::fromLatin1(webEngineModuleFileName),
                                  WebEngineModule::searchPaths().join(QStringLiteral(", ")))
                       : QStringLiteral("cannot open %1").arg(tried.join(QStringLiteral("; ")));
    DebugLog::log("web: " + opened.error.toStdString());
    return opened;
}

} // namespace

WebEngineModule *WebEngineModule::get(QString *error) {
    static const OpenedModule opened = openModule();
    if (!opened.module && error)
        *error = opened.error;
    return opened.module;
}

QStringList WebEngineModule::searchPaths() {
    QStringList folders;
    // Installed: <prefix>/bin/pictavo and <prefix>/lib/pictavo/libpictavo_webengine.so. The
    // program's own folder comes first, so that a copy moved elsewhere finds its own module.
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (!programFolder.isEmpty())
        folders << QDir::cleanPath(programFolder + QStringLiteral("/../" PICTAVO_LIB_SUBDIR));
    // Built: the program, the tests and the benchmarks run from the build tree.
    folders << QStringLiteral(PICTAVO_WEBENGINE_BUILD_DIR);
    folders.removeDuplicates();
    return folders;
}

} // namespace pictavo
