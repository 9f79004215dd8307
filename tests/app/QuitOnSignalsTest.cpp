#include "app/shell/QuitOnSignals.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

using namespace pictavo;

// A signal that arrives while the program is still starting, before its event loop runs, must
// still end the loop once it starts (the start-up can take seconds on a loaded machine).
TEST(QuitOnSignals, ASignalBeforeTheLoopStartsEndsTheLoopOnceItRuns) {
    quitOnSignals();
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        ASSERT_EQ(std::raise(sig), 0); // the handler is installed: the process survives
        // The loop ends because of the pending signal or not at all: a guard that ends it after
        // 20 s with another code turns a signal that was lost into a failure, not a hang.
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        guard.start(20000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_FALSE(timedOut) << "the signal did not end the loop";
    }
}
