/*
 * Runs the notice for a missing tray with hooks that answer at once: the delayed step is called
 * immediately and the notification reports its outcome straight away. Each request therefore runs
 * to its end inside the call, and the test only has to count what the hooks recorded. Whether the
 * notice was said is kept in static state, so it is reset before each case and after the last.
 */
#include "app/status/TrayNotice.h"
#include "foundation/Localization.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace pictavo {
namespace {

// The notice after the grace time, only without a tray, as a notification or else a toast, and
// once per start however often it is asked for.
TEST(TrayNotice, SaidOnceWhereNoPanelHostsTheIcon) {
    // The checks below look for English words in the body.
    L10n::shared().setLanguage(AppLanguage::en);
    struct Case {
        const char *what;
        bool tray;
        bool notificationShown;
        int notifications, toasts;
    } cases[] = {
        {"a panel hosts the icon", true, true, 0, 0},
        {"no panel, a notification service", false, true, 1, 0},
        {"no panel, no notification service", false, false, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TrayNotice::resetForTesting();
        std::vector<int> waits;
        std::vector<QString> bodies, toasts;
        TrayNotice::Hooks hooks;
        hooks.trayAvailable = [&] { return c.tray; };
        hooks.notify = [&](const QString &title, const QString &body,
                           std::function<void(bool)> shown) {
            EXPECT_EQ(title, QStringLiteral("Pictavo is running"));
            bodies.push_back(body);
            // False makes the notice fall back to a toast, as in the third case, where both are
            // counted once.
            shown(c.notificationShown);
        };
        hooks.toast = [&](const QString &text, double seconds) {
            toasts.push_back(text);
            EXPECT_GE(seconds, 8.0);
        };
        hooks.later = [&](int ms, std::function<void()> step) {
            waits.push_back(ms);
            step();
        };
        for (int asked = 0; asked < 3; ++asked)
            TrayNotice::sayOnceIfNoTray(hooks);
        // Three requests must start a single wait, also where a tray is present.
        EXPECT_EQ(waits, std::vector<int>{TrayNotice::kGraceMs});
        ASSERT_EQ(int(bodies.size()), c.notifications);
        EXPECT_EQ(int(toasts.size()), c.toasts);
        // With a tray nothing was shown, so the notice does not count as said.
        EXPECT_EQ(TrayNotice::said(), !c.tray);
        if (!bodies.empty()) {
            // Translated, and naming both ways to reach the program.
            EXPECT_NE(bodies.front(), QString::fromUtf8(TrayNotice::bodyText));
            EXPECT_TRUE(bodies.front().contains(QStringLiteral("app launcher")));
            EXPECT_TRUE(bodies.front().contains(QStringLiteral("pictavo --action")));
        }
        if (!toasts.empty()) {
            EXPECT_EQ(toasts.front(), QString::fromUtf8(TrayNotice::bodyText)); // Toast translates
        }
    }
    TrayNotice::resetForTesting();
}

} // namespace
} // namespace pictavo
