#pragma once

// The thumbnail benchmarks' peer: vipsthumbnail -s 240 over a set of files, one process with one
// worker thread, writing PNGs into a folder of its own.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace pictavo::bench {

// False when vipsthumbnail is missing or failed.
inline bool runVipsThumbnail(const std::vector<QString> &files) {
    QTemporaryDir out;
    QStringList args{QStringLiteral("-s"), QStringLiteral("240"), QStringLiteral("-o"),
                     out.filePath(QStringLiteral("%s.png"))};
    for (const QString &f : files)
        args << f;
    QProcess vips;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    vips.setProcessEnvironment(env);
    vips.start(QStringLiteral("vipsthumbnail"), args);
    return vips.waitForFinished(-1) && vips.exitCode() == 0;
}

} // namespace pictavo::bench
