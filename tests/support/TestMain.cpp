// Shared main of every test binary: isolates the user's folders, then runs GoogleTest inside
// a QApplication so that code needing the GUI thread, timers or widgets can run.
#include "TestEnvironment.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    pictavo::test::isolateHome();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Tesseract's OpenMP threads spin while they wait for each other: with other tests running
    // beside it, a page that reads in a second took over a minute. One thread each, here and in
    // the tesseract programs the tests start.
    setenv("OMP_THREAD_LIMIT", "1", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(pictavo::test::tempHome(), ec);
    return rc;
}
