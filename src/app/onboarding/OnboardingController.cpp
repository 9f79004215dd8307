/*
 * Decides at launch whether onboarding is needed, supplies its pages and stores its outcome. The
 * decision depends on four flags alone; running it either shows the kit's window or schedules the
 * settings. The kit is created on demand and calls back when the pages are finished or the window
 * is closed; both paths set the completion flag and drop the kit, so a later show starts a new
 * one. The page closures read permissions, shortcuts and settings when a page is drawn, and they
 * hold a plain `this`, so the kit must not outlive this controller.
 */
#include "app/onboarding/OnboardingController.h"

#include "app/onboarding/OKComponents.h"
#include "app/onboarding/OKTheme.h"
#include "app/onboarding/OnboardingKitController.h"
#include "app/onboarding/OnboardingKitEnv.h"
#include "app/onboarding/Permissions.h"
#include "foundation/Localization.h"
#include "foundation/OnboardingCompletion.h"
#include "foundation/SettingsKeys.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"

#include <QVBoxLayout>
#include <map>

namespace pictavo {

namespace {

QString onbText(const char *id) {
    return L10n::shared().string(id);
}

// The pages' own texts, each one literal so that the translation check finds it whole.
// clang-format off
QString onbWelcomeTitle() { return LE("Pictavo へようこそ"); }
QString onbWelcomeBody() { return LE("スクリーンショットの撮影・注釈・額装・録画を、\nシステムトレイからすばやく。"); }
QString onbPermissionTitle() { return LE("画面収録の許可が必要です"); }
QString onbPermissionBody() { return LE("スクリーンショットと録画のためだけに使います。\n撮影した画像がこのコンピュータの外へ送られることはありません。"); }
QString onbNotListed() { return LE("確認が表示されなかったときは、もう一度求める"); }
QString onbTutorialTitle() { return LE("システムトレイから、いつでも"); }
QString onbTutorialBody() { return LE("システムトレイのアイコンかショートカットで撮影。\nそのまま注釈・額装・共有まで完結します。"); }
// clang-format on

QWidget *onbStack(std::initializer_list<QWidget *> children, int spacing,
                  Qt::Alignment align = {}) {
    // The layout reparents the children to `w`, so whoever deletes the returned widget frees the
    // whole stack.
    auto *w = new QWidget;
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget *child : children)
        column->addWidget(child, 0, align);
    return w;
}

} // namespace

OnboardingController::OnboardingController(Defaults &defaults, Hooks hooks)
    : defaults_(defaults), hooks_(std::move(hooks)) {}

// `alive_` is declared after `kit_` and so is destroyed first: while the kit is torn down, its
// callbacks already find their weak pointer expired.
OnboardingController::~OnboardingController() {
    *alive_ = false;
}

// The order of the tests sets the priority. A user who completed onboarding but has no access gets
// the permissions page even with `relaunchedAfterGrant` set; the settings open only when
// onboarding is complete, access is granted and the mark was present.
OnboardingController::LaunchStep OnboardingController::decideAtLaunch(bool forced, bool completed,
                                                                      bool accessGranted,
                                                                      bool relaunchedAfterGrant) {
    if (forced || !completed)
        return LaunchStep::showFromStart;
    if (!accessGranted)
        return LaunchStep::showAtPermissions;
    if (relaunchedAfterGrant)
        return LaunchStep::openSettingsPermissions;
    return LaunchStep::nothing;
}

OnboardingController::LaunchStep OnboardingController::runAtLaunch() {
    // Taken before the decision and whatever its result, so a mark left for this launch does not
    // linger until a later one.
    const bool relaunched = Permissions::consumePendingPermissionRelaunch(defaults_);
    const LaunchStep step =
        decideAtLaunch(OnboardingKitEnv::forced({}),
                       defaults_.boolValue(OnboardingCompletion::key).value_or(false),
                       Permissions::accessGranted(), relaunched);
    switch (step) {
    case LaunchStep::showFromStart:
        show(false);
        break;
    case LaunchStep::showAtPermissions:
        show(true);
        break;
    case LaunchStep::openSettingsPermissions:
        // The closure copies the hook instead of capturing `this`, so it stays valid if the
        // controller is gone when the delay ends.
        Dispatch::onMainAfter(0.4, [open = hooks_.openSettingsPermissions] {
            if (open)
                open();
        });
        break;
    case LaunchStep::nothing:
        break;
    }
    return step;
}

bool OnboardingController::showsWindowAtLaunch() const {
    // The permission mark only tells the settings apart from nothing: the window does not
    // depend on it.
    const LaunchStep step =
        decideAtLaunch(OnboardingKitEnv::forced({}),
                       defaults_.boolValue(OnboardingCompletion::key).value_or(false),
                       Permissions::accessGranted(), false);
    return step == LaunchStep::showFromStart || step == LaunchStep::showAtPermissions;
}

OKStrings OnboardingController::strings() {
    // Positional: the order must follow the members of OKStrings. They share one type, so two
    // swapped entries would still compile and put the wrong text in the footer.
    return {[] { return onbText("onb.continue"); }, [] { return onbText("onb.start"); },
            [] { return onbText("onb.waiting"); }, [] { return onbText("onb.skipPerm"); },
            [] { return onbText("common.back"); }};
}

// Creates the kit when there is none. While the window is open, a further call just brings it
// forward and `startAtPermissions` has no effect.
void OnboardingController::show(bool startAtPermissions) {
    if (!kit_) {
        std::weak_ptr<bool> alive = alive_;
        kit_ = std::make_unique<OnboardingKitController>(
            [this] { return makeSteps(); }, [] { return strings(); },
            // Dropping the kit destroys these closures too: copy what is needed first.
            [this, alive] {
                if (alive.expired())
                    return;
                // `self` and `finished` live on the stack, so they outlast the reset of the kit,
                // and `finished` may even destroy this controller because nothing is read after
                // it.
                OnboardingController *self = this;
                self->defaults_.setBool(OnboardingCompletion::key, true);
                const auto finished = self->onFinished;
                self->kit_.reset();
                if (finished)
                    finished();
            },
            [this, alive] {
                if (alive.expired())
                    return;
                OnboardingController *self = this;
                self->defaults_.setBool(OnboardingCompletion::key, true);
                self->kit_.reset();
            },
            std::vector<std::string>{});
    }
    kit_->show(startAtPermissions);
}

// The kit asks for this list when it builds a window, and shows the pages in this order.
// `primaryAction` stays empty on all four, so their main button simply advances.
std::vector<OKStep> OnboardingController::makeSteps() {
    std::vector<OKStep> steps;

    OKStep welcome;
    welcome.kind = OKStep::Kind::welcome;
    welcome.content = [] { return makeWelcomeHeader(onbWelcomeTitle(), onbWelcomeBody()); };
    steps.push_back(welcome);

    OKStep permissions;
    permissions.kind = OKStep::Kind::permissions;
    // `skippable` keeps its default of false, so until access is granted the footer offers no way
    // forward, just the waiting dots, the back button and the page dots.
    permissions.requiredGranted = [] { return Permissions::accessGranted(); };
    permissions.content = [this] {
        QWidget *notListed = makePlainButton(onbNotListed(), OKTheme::accent(),
                                             [this] { Permissions::requestAccess(defaults_); });
        return onbStack(
            {makeStepHeader(onbPermissionTitle(), onbPermissionBody()),
             new OKPermissionRow("rectangle.dashed.badge.record", onbText("perm.screen"),
                                 onbText("perm.screenSub"), Permissions::accessGranted(),
                                 onbText("common.grant"), onbText("common.granted"),
                                 [this] { Permissions::openSystemSettings(defaults_); }),
             notListed},
            14);
    };
    steps.push_back(permissions);

    OKStep tutorial;
    tutorial.kind = OKStep::Kind::tutorial;
    tutorial.content = [this] {
        auto *demo = new SelectionDemo;
        auto *padded = new QWidget;
        auto *pad = new QVBoxLayout(padded);
        pad->setContentsMargins(24, 24, 24, 24);
        pad->addWidget(demo);
        const auto keys = [this](ShortcutAction a) {
            // Without the hook the row gets an empty key list, the same as for an unassigned
            // shortcut.
            return hooks_.shortcutKeys ? hooks_.shortcutKeys(a) : QStringList{};
        };
        QWidget *hints = onbStack({makeHintRow(keys(ShortcutAction::captureArea), std::nullopt,
                                               onbText("hk.captureArea")),
                                   makeHintRow(keys(ShortcutAction::captureWindow), std::nullopt,
                                               onbText("hk.captureWindow"))},
                                  8);
        return onbStack({new OKDemoCanvas(150, padded),
                         makeStepHeader(onbTutorialTitle(), onbTutorialBody()), hints},
                        14);
    };
    steps.push_back(tutorial);

    OKStep consent;
    consent.kind = OKStep::Kind::consent;
    consent.content = [this] {
        auto *improve = new OKConsentRow(
            onbText("onb.improveTitle"), onbText("onb.improveBody"),
            [this] {
                // Falls back to the default without storing it, so drawing the page leaves an
                // unset setting unset.
                return defaults_.boolValue(SettingsKeys::improveDataSharing.key)
                    .value_or(SettingsKeys::improveDataSharing.defaultValue);
            },
            [this](bool on) {
                // Stored before the queue is cleared, so code that reads the setting during the
                // clearing already finds it off.
                defaults_.setBool(SettingsKeys::improveDataSharing.key, on);
                if (!on && hooks_.clearUsageQueue)
                    hooks_.clearUsageQueue();
            });
        auto *crash = new OKConsentRow(
            onbText("onb.crashTitle"), onbText("onb.crashBody"),
            [this] {
                return defaults_.boolValue(SettingsKeys::crashReportingEnabled.key)
                    .value_or(SettingsKeys::crashReportingEnabled.defaultValue);
            },
            [this](bool on) { defaults_.setBool(SettingsKeys::crashReportingEnabled.key, on); });
        return onbStack({makeReadyHeader(onbText("onb.readyTitle"), std::nullopt),
                         onbStack({improve, crash}, 10)},
                        14);
    };
    steps.push_back(consent);
    return steps;
}

} // namespace pictavo
