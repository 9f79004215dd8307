/*
 * Drives the first-run onboarding from its environment variables and launch decision up to the
 * real window, then checks the small widgets drawn in and around it. The plain tests feed tables
 * of cases to pure functions, while the OnboardingFlow fixture builds a controller over the shared
 * Defaults::standard() store, with access and the clock replaced by its own fields. A flow test
 * sets those fields and the stored flags first, calls make(), then show() or runAtLaunch(), and
 * reads the page back through root(). Since the store, the environment and the permission hooks
 * are shared by the whole process, the fixture clears or restores what it touches around each
 * test.
 */
#include "LookGrab.h"
#include "StubHttpServer.h"
#include "TestEnvironment.h"
#include "app/onboarding/OKComponents.h"
#include "app/onboarding/OnboardingController.h"
#include "app/onboarding/OnboardingKitController.h"
#include "app/onboarding/OnboardingKitEnv.h"
#include "app/onboarding/Permissions.h"
#include "app/onboarding/TesterModeIcon.h"
#include "foundation/KeyCombo.h"
#include "foundation/Localization.h"
#include "foundation/OnboardingCompletion.h"
#include "foundation/ReportEndpoints.h"
#include "foundation/TesterMode.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

namespace pictavo {
namespace {

using Env = std::map<std::string, std::string>;

// The reader holds its own copy of env, so it stays valid after the caller's map is gone. A name
// that is absent reads as nullopt while one set to nothing reads as an empty string, which lets a
// case tell the two apart.
OnboardingKitEnv::Reader readerOf(const Env &env) {
    return [env](const std::string &name) -> std::optional<std::string> {
        const auto it = env.find(name);
        if (it == env.end())
            return std::nullopt;
        return it->second;
    };
}

// The comparison is on the exact text, not on a number or a truth value: "01" and "true" do not
// force. The legacy name goes by the same rule and counts even when the current name is unset.
TEST(OnboardingKitEnv, OnlyExactlyOneForces) {
    const std::pair<Env, bool> cases[] = {
        {{}, false},
        {{{"ZANTREL_ONBOARDING", "1"}}, true},
        {{{"ZANTREL_ONBOARDING", "true"}}, false},
        {{{"ZANTREL_ONBOARDING", "01"}}, false},
        {{{"ZANTREL_ONBOARDING", ""}}, false},
        {{{"OLD_ONBOARDING", "1"}}, true}, // a legacy name
    };
    for (const auto &[env, forced] : cases)
        EXPECT_EQ(OnboardingKitEnv::forced({"OLD_ONBOARDING"}, readerOf(env)), forced);
}

// The whole text must be an optional sign and digits, so a leading space or a trailing letter
// rejects it. Twenty nines exceed a long long (about 9.2e18) and give no page instead of the
// largest one. Values such as 99 and -5 come back as they are; bringing them into the range of
// pages happens later, when the page is shown.
TEST(OnboardingKitEnv, APinnedPageIsAWholeNumber) {
    const std::pair<Env, std::optional<long long>> cases[] = {
        {{{"ZANTREL_ONBOARDING_PAGE", "99"}}, 99},
        {{{"ZANTREL_ONBOARDING_PAGE", "-5"}}, -5},
        {{{"ZANTREL_ONBOARDING_PAGE", "+2"}}, 2},
        {{{"ZANTREL_ONBOARDING_PAGE", "3a"}}, std::nullopt},
        {{{"ZANTREL_ONBOARDING_PAGE", " 3"}}, std::nullopt},
        {{{"ZANTREL_ONBOARDING_PAGE", "-"}}, std::nullopt},
        {{{"ZANTREL_ONBOARDING_PAGE", "99999999999999999999"}}, std::nullopt},
        {{{"ZANTREL_ONBOARDING_PAGE", "x"}, {"OLD_PAGE", "1"}}, 1}, // passed over to the next
        {{{"ZANTREL_ONBOARDING_PAGE", ""}, {"OLD_PAGE", "2"}}, 2},
    };
    // An unusable value under the first name does not end the search: with "x" there and "1" under
    // OLD_PAGE the answer is 1.
    for (const auto &[env, page] : cases)
        EXPECT_EQ(OnboardingKitEnv::pinnedPage({"OLD_PAGE"}, readerOf(env)), page);
}

TEST(OnboardingLaunch, TheLaunchStepFollowsForceCompletionAccessAndTheMark) {
    using Step = OnboardingController::LaunchStep;
    struct Case {
        bool forced, completed, access, relaunched;
        Step step;
    };
    // The rows fix the precedence. Forcing beats everything, then a missing completion flag shows
    // the start even with a relaunch mark, then missing access shows the permission page with or
    // without the mark. Only a completed user with access gets as far as the mark, which decides
    // between opening the settings and doing nothing.
    const Case cases[] = {
        {true, true, false, false, Step::showFromStart},
        {true, true, true, true, Step::showFromStart},
        {false, false, true, true, Step::showFromStart},
        {false, true, false, false, Step::showAtPermissions},
        {false, true, false, true, Step::showAtPermissions},
        {false, true, true, true, Step::openSettingsPermissions},
        {false, true, true, false, Step::nothing},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            OnboardingController::decideAtLaunch(c.forced, c.completed, c.access, c.relaunched),
            c.step);
}

TEST(OnboardingCompletionMigration, TheOldKeyFillsAnAbsentFlagOnly) {
    struct Case {
        std::optional<bool> current;
        std::optional<nlohmann::json> old;
        std::optional<bool> after;
    };
    // A flag that is already there wins in both directions: false stays false although the old key
    // says true. With neither key present the flag stays absent, which is not the same as false.
    const Case cases[] = {
        {false, true, false},
        {true, false, true},
        {std::nullopt, true, true},
        {std::nullopt, false, false},
        {std::nullopt, "yes", true}, // the lenient Bool reading
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // The counter gives each case its own file (migrate-1.json, migrate-2.json and so on), so no
    // case reads what an earlier one stored. It also names the failing case in the message.
    int n = 0;
    for (const Case &c : cases) {
        Defaults d(test::tempHome() / ("migrate-" + std::to_string(++n) + ".json"));
        if (c.current)
            d.setBool(OnboardingCompletion::key, *c.current);
        // The old value is stored with its own type, a boolean as a boolean and text as text,
        // since the migration has to read both. A case holding any other JSON type would throw in
        // get<std::string>().
        if (c.old && c.old->is_boolean())
            d.setBool("hasCompletedOnboarding", c.old->get<bool>());
        else if (c.old)
            d.setString("hasCompletedOnboarding", c.old->get<std::string>());
        OnboardingCompletion::migrate({"hasCompletedOnboarding"}, d);
        EXPECT_EQ(d.boolValue(OnboardingCompletion::key), c.after) << n;
        EXPECT_EQ(d.has("hasCompletedOnboarding"), c.old.has_value()) << "the old key stays";
    }
}

class OnboardingFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The flags live in the shared store, so whatever an earlier test left there would change
        // the first page. Removing them makes each test start as a user who has never run the
        // flow.
        for (const char *key : {OnboardingCompletion::key, Permissions::flowStartedKey,
                                "improveDataSharing", "crashReportingEnabled"})
            Defaults::standard().remove(key);
        saved = Permissions::hooks();
        // The hooks read the fixture's fields at each call, so a test can grant access or move the
        // time while a window is open just by assigning to access or now.
        Permissions::hooks().accessGranted = [this] { return access; };
        Permissions::hooks().now = [this] { return now; };
        unsetenv("ZANTREL_ONBOARDING");
        unsetenv("ZANTREL_ONBOARDING_PAGE");
    }
    void TearDown() override {
        // The controller goes before the hooks are restored, so its window never sees the real
        // ones. Restoring them matters because the replacements hold a pointer to this fixture,
        // which is destroyed after the test.
        controller.reset();
        Permissions::hooks() = saved;
        unsetenv("ZANTREL_ONBOARDING");
        unsetenv("ZANTREL_ONBOARDING_PAGE");
    }
    OnboardingController &make() {
        // The new controller is built before the assignment destroys the old one. A test that
        // needs the old window gone first must reset the controller itself, as several do between
        // their cases.
        controller = std::make_unique<OnboardingController>(
            Defaults::standard(),
            OnboardingController::Hooks{
                [](ShortcutAction a) {
                    // Only the area capture has a shortcut here; the other actions report an empty
                    // list, as if unassigned.
                    return a == ShortcutAction::captureArea
                               ? KeyCombo{21, 0x100000 | 0x20000}.displayParts()
                               : QStringList{};
                },
                [this] { ++queueClears; }, [this] { ++settingsOpened; }});
        controller->onFinished = [this] { ++finished; };
        return *controller;
    }
    // Null when no window is open, so tests assert on it before using the page.
    OKRootView *root() { return controller->kit() ? controller->kit()->root() : nullptr; }
    // The footer's button titled `text`, if shown.
    QPushButton *button(const QString &text) {
        // Needs an open window, since kit() is used unchecked. Hidden buttons are passed over, so
        // a null result means that the user cannot see such a button, not that none exists.
        for (QPushButton *b : controller->kit()->window()->findChildren<QPushButton *>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    Permissions::Hooks saved;
    bool access = true;
    double now = 1'800'000'000;
    std::unique_ptr<OnboardingController> controller;
    int queueClears = 0, settingsOpened = 0, finished = 0;
};

TEST_F(OnboardingFlow, TheLaunchShowsTheRightPage) {
    struct Case {
        const char *name;
        const char *force;
        bool completed, access;
        int page; // -1: no window
    };
    // The row with "true" is the counterpart of the row with "1": the variable is set but does not
    // force, so a completed user with access gets no window at all.
    const Case cases[] = {
        {"not completed", nullptr, false, true, 0},
        {"access missing", nullptr, true, false, 1},
        {"forced", "1", true, false, 0},
        {"forced by 'true'", "true", true, true, -1},
        {"completed and allowed", nullptr, true, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.force)
            setenv("ZANTREL_ONBOARDING", c.force, 1);
        else
            unsetenv("ZANTREL_ONBOARDING");
        Defaults::standard().setBool(OnboardingCompletion::key, c.completed);
        access = c.access;
        // Asked first (start-up orders its steps around the answer), it agrees with the launch.
        EXPECT_EQ(make().showsWindowAtLaunch(), c.page >= 0);
        controller->runAtLaunch();
        if (c.page < 0) {
            EXPECT_EQ(controller->kit(), nullptr);
            continue;
        }
        ASSERT_TRUE(root());
        EXPECT_EQ(root()->index(), c.page);
        // The label depends on the language in use, so either wording counts. The first page has
        // nothing to go back to and must show neither.
        EXPECT_EQ(button("Back") != nullptr || button("戻る") != nullptr, c.page >= 1);
        // Closes this case's window before the next make(), so two windows never exist together.
        controller.reset();
    }
}

TEST_F(OnboardingFlow, ARecentPermissionMarkOpensTheSettingsAfterALaunch) {
    struct Case {
        std::optional<double> markAge; // seconds before now; nullopt: no mark
        bool zeroMark;
        int opened;
        bool markLeft;
    };
    // With completion and access both given, only the mark can matter. A mark 600 s old opens the
    // settings and one 1860 s old does not, yet both are used up, so a stale mark cannot act at a
    // later launch.
    const Case cases[] = {
        {600, false, 1, false},
        {31 * 60, false, 0, false},
        {std::nullopt, false, 0, false},
        {std::nullopt, true, 0, true}, // a mark of 0 is no mark, and stays
    };
    Defaults::standard().setBool(OnboardingCompletion::key, true);
    for (const Case &c : cases) {
        settingsOpened = 0;
        Defaults::standard().remove(Permissions::flowStartedKey);
        if (c.markAge)
            Defaults::standard().setDouble(Permissions::flowStartedKey, now - *c.markAge);
        if (c.zeroMark)
            Defaults::standard().setDouble(Permissions::flowStartedKey, 0);
        // The question shows no window for a mark and leaves the mark to the launch step.
        EXPECT_FALSE(make().showsWindowAtLaunch());
        EXPECT_EQ(Defaults::standard().has(Permissions::flowStartedKey),
                  c.markAge.has_value() || c.zeroMark);
        controller->runAtLaunch();
        // The opening is delayed, so it is checked on both sides: nothing after about 0.25 s, and
        // the expected count after about 0.65 s in all.
        test::spinEvents(0.25);
        EXPECT_EQ(settingsOpened, 0) << "not before 0.4 s";
        test::spinEvents(0.4);
        EXPECT_EQ(settingsOpened, c.opened);
        EXPECT_EQ(Defaults::standard().has(Permissions::flowStartedKey), c.markLeft);
        EXPECT_EQ(controller->kit(), nullptr);
    }
}

TEST_F(OnboardingFlow, ThePermissionGateAdvancesWithinATick) {
    Defaults::standard().setBool(OnboardingCompletion::key, true);
    access = false;
    make().show(true);
    ASSERT_TRUE(root());
    EXPECT_EQ(root()->index(), 1);
    EXPECT_TRUE(root()->waitingForGrant());
    EXPECT_EQ(button("Continue"), nullptr) << "no way on but granting, going back or closing";
    // The not-in-list button marks the attempt while access is missing.
    Permissions::requestAccess(Defaults::standard());
    EXPECT_EQ(Defaults::standard().number(Permissions::flowStartedKey), now);
    access = true;
    // Calls the tick directly instead of waiting for the timer. The page was waiting for the
    // grant, so the first tick that sees access moves on from page 1 to page 2.
    root()->tick();
    EXPECT_EQ(root()->index(), 2);

    // Granted on arrival: waits for the button.
    controller.reset();
    // Access is already there when the page opens, so there is no grant to wait for and a tick
    // must not carry the user past a page just opened.
    make().show(true);
    EXPECT_FALSE(root()->waitingForGrant());
    root()->tick();
    EXPECT_EQ(root()->index(), 1);
    // With access granted, opening the settings leaves no mark.
    Defaults::standard().remove(Permissions::flowStartedKey);
    Permissions::openSystemSettings(Defaults::standard());
    EXPECT_FALSE(Defaults::standard().has(Permissions::flowStartedKey));
}

TEST_F(OnboardingFlow, APinnedPageIsClampedAndNeverAdvancesByItself) {
    struct Case {
        const char *value;
        int page;
        bool pinned;
    };
    // The pages run from 0 to 3, so 99 becomes 3 and -5 becomes 0. "3a" is no number and pins
    // nothing, so show(true) opens its usual permission page, 1, and a grant moves that one on to
    // 2.
    const Case cases[] = {{"99", 3, true}, {"-5", 0, true}, {"1", 1, true}, {"3a", 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        setenv("ZANTREL_ONBOARDING_PAGE", c.value, 1);
        access = false;
        make().show(true);
        ASSERT_TRUE(root());
        EXPECT_EQ(root()->index(), c.page);
        if (root()->index() == 1) {
            access = true;
            root()->tick();
            EXPECT_EQ(root()->index(), c.pinned ? 1 : 2);
            if (c.pinned) {
                EXPECT_FALSE(root()->waitingForGrant()) << "the button shows instead";
            }
        }
        controller.reset();
    }
}

TEST_F(OnboardingFlow, ClosingAndFinishingBothCompleteButOnlyFinishingReports) {
    make().show(false);
    controller->kit()->window()->close();
    EXPECT_EQ(controller->kit(), nullptr);
    // SetUp removed the flag, so a true here can only come from closing the window.
    EXPECT_EQ(Defaults::standard().boolValue(OnboardingCompletion::key), true);
    EXPECT_EQ(finished, 0);

    // Without this the flag left by the closing above would satisfy the last check, whatever
    // finishing did.
    Defaults::standard().remove(OnboardingCompletion::key);
    make().show(false);
    // Access is granted in this test, so each page has its button: three presses walk from page 0
    // to page 3 and the fourth finishes.
    for (int i = 0; i < 4; ++i)
        root()->pressPrimary();
    test::spinEvents(0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(controller->kit(), nullptr);
    EXPECT_EQ(Defaults::standard().boolValue(OnboardingCompletion::key), true);
}

TEST_F(OnboardingFlow, ShowingAgainKeepsThePage) {
    make().show(false);
    root()->advance();
    OKRootView *first = root();
    // A second show() on an open window keeps the same root view and its page. Had it started
    // over, the index would be 0 again.
    controller->show(false);
    EXPECT_EQ(root(), first);
    EXPECT_EQ(root()->index(), 1);
}

TEST_F(OnboardingFlow, ConsentSwitchesStoreAndClearTheQueue) {
    make().show(false);
    for (int i = 0; i < 3; ++i)
        root()->advance();
    ASSERT_EQ(root()->index(), 3);
    auto switches = controller->kit()->window()->findChildren<QAbstractButton *>();
    QAbstractButton *improve = nullptr, *crash = nullptr;
    for (QAbstractButton *b : switches) {
        // The switches carry no text to search for, so they are found by accessible name, looked
        // up through L10n so that the test holds in any language.
        if (b->isCheckable() && b->accessibleName() == L10n::shared().string("onb.improveTitle"))
            improve = b;
        else if (b->isCheckable() && b->accessibleName() == L10n::shared().string("onb.crashTitle"))
            crash = b;
    }
    ASSERT_TRUE(improve && crash);
    // Off until the user turns them on.
    EXPECT_FALSE(improve->isChecked());
    EXPECT_FALSE(crash->isChecked());
    improve->click();
    EXPECT_EQ(Defaults::standard().boolValue("improveDataSharing"), true);
    EXPECT_EQ(queueClears, 0) << "switching on clears nothing";
    improve->click();
    EXPECT_EQ(Defaults::standard().boolValue("improveDataSharing"), false);
    EXPECT_EQ(queueClears, 1);
    crash->click();
    EXPECT_EQ(Defaults::standard().boolValue("crashReportingEnabled"), true);
    crash->click();
    EXPECT_EQ(Defaults::standard().boolValue("crashReportingEnabled"), false);
    // Still 1 from the improvement switch: turning crash reports off stores the choice but does
    // not clear the queue.
    EXPECT_EQ(queueClears, 1);
}

TEST(TesterModeIcon, EightQuickTapsToggleAndAPauseStartsAgain) {
    test::StubHttpServer server; // tester uploads go here, never out
    ReportEndpoints::overrideBase(server.base());
    Defaults::standard().remove(TesterMode::enabledKey);
    TesterMode tester(TesterMode::Options{3600, [](double) { return std::string(); }});
    double clock = 100;
    TesterModeIcon icon(52, tester, nullptr, [&] { return clock; });
    // Eight taps 1.9 s apart span 13.3 s, so the limit applies to the gap between neighbouring
    // taps and not to the whole series. The toggle also puts the count back to zero.
    for (int i = 0; i < 8; ++i) {
        icon.tap();
        clock += 1.9;
    }
    EXPECT_TRUE(tester.enabled());
    EXPECT_EQ(icon.clicks(), 0);
    for (int i = 0; i < 7; ++i) {
        icon.tap();
        clock += 1.0;
    }
    // The loop already added 1.0 s after the seventh tap, which makes the gap 2.1 s. The late tap
    // counts as the first of a new series, so tester mode stays on where an eighth quick tap would
    // have switched it off.
    clock += 1.1; // 2.1 s after the seventh
    icon.tap();
    EXPECT_EQ(icon.clicks(), 1);
    EXPECT_TRUE(tester.enabled());
    EXPECT_EQ(icon.width(), 60);
    tester.toggle();
    ReportEndpoints::overrideBase("");
}

TEST(OKKeycap, OneCharacterIsSquareWordsArePadded) {
    const OKKeycap single(QStringLiteral("⌘"));
    EXPECT_EQ(single.sizeHint(), QSize(26, 24));
    const OKKeycap word(QStringLiteral("Space"));
    // Measured with the keycap's own font, so the expected width follows the installed fonts. A
    // text 31.2 wide, for example, gives ceil(47.2) = 48.
    const double text = QFontMetricsF(word.font()).horizontalAdvance("Space");
    EXPECT_EQ(word.sizeHint().width(), std::max(26, int(std::ceil(text + 16))));
    EXPECT_GT(word.sizeHint().width(), 26);
    EXPECT_EQ(word.sizeHint().height(), 24);
    EXPECT_EQ(KeyCombo({21, 0x100000 | 0x20000 | 0x40000 | 0x80000}).displayParts(),
              (QStringList{"Super", "Ctrl", "Alt", "Shift", "4"}));
}

TEST(OKWaitingDots, TheLitDotWalksZeroOneTwo) {
    OKWaitingDots dots(QStringLiteral("waiting"));
    std::vector<int> phases{dots.phase()};
    for (int i = 0; i < 3; ++i) {
        dots.advance();
        phases.push_back(dots.phase());
    }
    // Three steps bring the phase back to 0, which is why the single timer tick during the next
    // half second leaves it at 1.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 0}));
    test::spinEvents(0.5);
    EXPECT_EQ(dots.phase(), 1) << "one tick every 0.4 s";
}

// Each page on a real X server, grabbed to PNG (under PICTAVO_GRAB_DIR when set).
TEST_F(OnboardingFlow, EveryPageFitsTheScreenUnderX) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the xcb platform";
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    make().show(false);
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        test::spinEvents(0.4);
        QWidget *window = controller->kit()->window();
        EXPECT_EQ(window->width(), 360);
        EXPECT_LE(window->height(), avail.height() - 40);
        EXPECT_GT(window->height(), 200);
        const QImage grab = window->grab().toImage();
        // The grabbed image is measured in device pixels, so this equals the window's width only
        // at a scale factor of 1.
        EXPECT_EQ(grab.width(), 360);
        test::saveLookGrab(grab, QStringLiteral("Onboarding"),
                           QStringLiteral("onboarding-page%1").arg(page + 1));
        if (page < 3)
            root()->advance();
    }
    controller.reset();

    // The permission page while access is missing: the waiting dots, no button but "Back".
    access = false;
    make().show(true);
    test::spinEvents(0.4);
    QWidget *waiting = controller->kit()->window();
    EXPECT_EQ(waiting->width(), 360);
    EXPECT_TRUE(root()->waitingForGrant());
    const QImage waitingGrab = waiting->grab().toImage();
    test::saveLookGrab(waitingGrab, QStringLiteral("Onboarding"),
                       QStringLiteral("onboarding-page2-waiting"));

    // The settings sidebar's icon with tester mode on: the red ring around the icon.
    test::StubHttpServer server;
    ReportEndpoints::overrideBase(server.base());
    // Stored before the TesterMode below is built, so that it starts enabled without any taps.
    Defaults::standard().setBool(TesterMode::enabledKey, true);
    TesterMode tester(TesterMode::Options{3600, [](double) { return std::string(); }});
    TesterModeIcon icon(52, tester);
    icon.show();
    test::spinEvents(0.2);
    const QImage iconGrab = icon.grab().toImage();
    EXPECT_EQ(iconGrab.size(), QSize(60, 60));
    EXPECT_EQ(iconGrab.pixelColor(30, 1).red(), 0xFF) << "the ring's top edge";
    test::saveLookGrab(iconGrab, QStringLiteral("Onboarding"), QStringLiteral("tester-mode-icon"));
    Defaults::standard().remove(TesterMode::enabledKey);
    ReportEndpoints::overrideBase("");
}

} // namespace
} // namespace pictavo
