#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

// The media files of make-fixtures.sh, made once per test process in a temporary folder.
namespace pictavo::test {

inline std::filesystem::path mediaFixture(const char *name) {
    static QTemporaryDir dir;
    static const bool made = [] {
        QProcess p;
        p.start("sh", {PICTAVO_VIDEO_TEST_DIR "/sources/make-fixtures.sh", dir.path()});
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
                        p.exitCode() == 0;
        if (!ok)
            ADD_FAILURE() << "make-fixtures.sh failed: "
                          << p.readAllStandardError().right(800).toStdString();
        return ok;
    }();
    (void)made;
    return std::filesystem::path(dir.path().toStdString()) / name;
}

// A tool's standard output (standard error with `errors`), or "FAILED ..." when it fails.
inline QString runTool(const QString &program, const QStringList &args, bool errors = false) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "FAILED " + QString::fromUtf8(p.readAllStandardError()).right(800);
    return QString::fromUtf8(errors ? p.readAllStandardError() : p.readAllStandardOutput());
}

} // namespace pictavo::test
