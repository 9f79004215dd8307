/*
 * Gives the document tests a working editor document on disk and the means to inspect what it
 * writes. DocumentFixture makes a temporary library, points the shared settings at it, opens a
 * canvas and records toasts, rebinds, history posts and unsaved-state reports in plain fields.
 * Tests act on doc and then read those fields and the files. The free functions read, write and
 * hash files, and run command-line tools so that programs other than the editor can judge the
 * result.
 */
#pragma once

#include "../EditorTestSupport.h"
#include "TestEnvironment.h"
#include "editor/document/EditorDocument.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace pictavo::test {

// Runs an outside reader on `args`; its standard output, or none when it is not installed or
// failed. `input` goes to its standard input.
struct ToolRun {
    // True once the process has started and ended in time, even if it crashed or returned an
    // error; callers must look at exitCode as well.
    bool ran = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline bool haveTool(const QString &name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

inline ToolRun runTool(const QString &program, const QStringList &args,
                       const QByteArray &input = {}) {
    ToolRun r;
    QProcess p;
    p.start(program, args);
    // Limits are in milliseconds: 5 seconds to start, 30 to finish. Missing either one returns the
    // untouched result, with ran false and exitCode -1.
    if (!p.waitForStarted(5000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    // Signals end of input. A tool that reads standard input to its end, as base64 and jq do here,
    // would otherwise wait until the time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return r;
    r.ran = true;
    // The exit code means something only after a normal exit, so a crash is reported as -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Annotations compared as a document file stores them (runtime-only state left out).
inline std::vector<std::string> storedForm(const std::vector<Annotation> &list) {
    std::vector<std::string> out;
    for (const Annotation &a : list)
        out.push_back(a.toJsonText());
    return out;
}

// A file that cannot be opened reads as empty bytes, with no error raised.
inline QByteArray readBytes(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return QByteArray::fromStdString(ss.str());
}

inline void writeBytes(const std::filesystem::path &p, const QByteArray &bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
}

inline QByteArray sha256(const std::filesystem::path &p) {
    return QCryptographicHash::hash(readBytes(p), QCryptographicHash::Sha256).toHex();
}

// An editor's document in miniature: a canvas on a small capture, a library of its own (a fresh
// export folder with a sibling outside it), and the hooks recorded.
class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so it needs this writable string, which afterwards
        // holds the real path.
        std::string tmpl = (tempHome() / "doc-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base = tmpl;
        library = base / "Shots";
        outside = base / "outside";
        std::filesystem::create_directories(library);
        std::filesystem::create_directories(outside);
        // Settings are shared by the whole process, so the folder and name settings are set again
        // for each test.
        Settings::shared().setString(SettingsKeys::exportDirectory, library.string());
        Settings::shared().setString(SettingsKeys::filenamePrefix, "");
        Settings::shared().setString(SettingsKeys::filenameDateFormat, "");
        canvas = openCanvas(plainCapture(160, 100));
        doc.setCanvas(canvas.get());
        EditorDocument::Hooks h;
        h.showToast = [this](const QString &text, double) { toasts.push_back(text); };
        h.historyChanged = [this] { ++historyPosts; };
        // The key is the file's path once the document has one, and the fixed "window:1" before
        // that. Tests compare rebinds with these two forms.
        h.terminalContentKey = [this] {
            return doc.currentHistoryURL ? QString::fromStdString(doc.currentHistoryURL->string())
                                         : QStringLiteral("window:1");
        };
        h.rebindTerminalKey = [this](const QString &old) { rebinds.push_back(old); };
        doc.setHooks(std::move(h));
        doc.onUnsavedStateChanged = [this](bool unsaved) { unsavedReports.push_back(unsaved); };
    }
    void TearDown() override {
        // The error code overload keeps a failed cleanup from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }

    // Adds one more arrow to whatever is there, so two calls leave two. Tests count on this
    // number.
    void edit() {
        auto list = canvas->document().annotations();
        list.push_back(arrowAt({10, 10}, {80, 60}));
        canvas->document().setAnnotations(list);
    }
    // Directory order is unspecified, so compare the count or search the list, but do not rely on
    // positions.
    std::vector<std::filesystem::path> libraryFiles() const {
        std::vector<std::filesystem::path> files;
        for (const auto &e : std::filesystem::recursive_directory_iterator(library))
            if (e.is_regular_file())
                files.push_back(e.path());
        return files;
    }

    std::filesystem::path base, library, outside;
    // Members are destroyed in reverse order, so doc goes before the canvas it holds by plain
    // pointer.
    std::unique_ptr<CanvasView> canvas;
    EditorDocument doc;
    std::vector<QString> toasts;
    std::vector<QString> rebinds;
    std::vector<bool> unsavedReports;
    int historyPosts = 0;
};

} // namespace pictavo::test
