/*
 * Lets a test send JSON commands through a dispatcher wired to a fake host, then inspect the
 * annotations they left behind.
 */
#pragma once

#include "FakeCommandHost.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"

#include <gtest/gtest.h>
#include <optional>

namespace pictavo::test {

// One editor on a 200 x 100 white capture with `count` small blue rectangles (start x 0, 10,
// 20, ...) behind a real dispatcher.
class DispatcherFixture : public ::testing::Test {
protected:
    explicit DispatcherFixture(int count) {
        editor = &host.open("/work/docs/shot.png", count);
        // File commands end in this stub, which reports success without touching the disk.
        dispatcher.emplace(host, log, dates, [](const nlohmann::json &, const std::string &) {
            return nlohmann::json{{"ok", true}};
        });
    }

    // Serialises first, so the dispatcher parses text as it would a client's line; malformed JSON
    // cannot be sent this way.
    nlohmann::json send(const nlohmann::json &request) {
        return dispatcher->handle(request.dump());
    }
    CanvasDocument &doc() { return editor->view.document(); }
    const Annotation &at(std::size_t i) { return doc().annotations()[i]; }

    FakeCommandHost host;
    FakeEditor *editor = nullptr;
    // The clock stands still at 0, so no entry ages during a test.
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    // Declared last so that it is destroyed before the host, log and dates it was given.
    std::optional<Dispatcher> dispatcher;
};

} // namespace pictavo::test
