// The main of the Wayland test programs that run inside tests/wayland/wayland-session: it keeps
// the session's runtime folder (the Wayland and PipeWire sockets) where the shared test main
// would make a fresh one.
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {
// The session's runtime folder holds its Wayland socket. The test environment gives the user
// fresh folders before main runs; the value the session started this process with is still in
// its first environment.
std::string sessionRuntimeFolder() {
    QFile environ(QStringLiteral("/proc/self/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &entry : environ.readAll().split('\0'))
        if (entry.startsWith("XDG_RUNTIME_DIR="))
            return entry.mid(int(sizeof("XDG_RUNTIME_DIR=")) - 1).toStdString();
    return {};
}
} // namespace

int main(int argc, char **argv) {
    test::isolateHome();
    if (const std::string runtime = sessionRuntimeFolder(); !runtime.empty())
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(test::tempHome(), ec);
    return rc;
}
