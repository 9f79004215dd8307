#pragma once

#include <QByteArray>
#include <QFile>
#include <string>

// The session's runtime folder holds its Wayland and PipeWire sockets. The test environment
// gives the user fresh folders before main runs; the value the session started this process
// with is still in its first environment.
inline std::string sessionRuntimeFolder() {
    QFile environ(QStringLiteral("/proc/self/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &entry : environ.readAll().split('\0'))
        if (entry.startsWith("XDG_RUNTIME_DIR="))
            return entry.mid(int(sizeof("XDG_RUNTIME_DIR=")) - 1).toStdString();
    return {};
}
