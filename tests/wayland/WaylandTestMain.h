#pragma once

#include "TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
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

// The main of a test program run inside the session: a home of its own, the session's runtime
// folder, and `App` (QApplication or QGuiApplication) on the session's display.
template <class App> int runWaylandTests(int argc, char **argv) {
    pictavo::test::isolateHome();
    if (const std::string runtime = sessionRuntimeFolder(); !runtime.empty())
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    App app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(pictavo::test::tempHome(), ec);
    return rc;
}
