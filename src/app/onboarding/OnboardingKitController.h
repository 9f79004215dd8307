#pragma once

#include "app/onboarding/OKStep.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace pictavo {

class OnboardingKitController;

// The onboarding window's contents: the current page (scrolling only when it does not fit)
// above the footer with its buttons and page dots. Navigation, the permission gate and its
// one-second poll live here.
class OKRootView : public QWidget {
public:
    OKRootView(std::vector<OKStep> steps, OKStrings strings, bool pinned, double maxContentHeight,
               int startIndex, std::function<void(double)> onHeight,
               std::function<void()> onFinish);

    int index() const { return index_; }
    int count() const { return int(steps_.size()); }
    bool waitingForGrant() const;
    bool grantedOnArrival() const { return grantedOnArrival_; }
    // One tick of the one-second poll (a timer calls it; tests may too).
    void tick();
    void advance();
    void goBack();
    // Activates the footer's primary button.
    void pressPrimary();
    // The page area's height and whether it scrolls.
    int pageAreaHeight() const;
    bool pageScrolls() const;

private:
    void arrive();
    void rebuild();
    void rebuildFooter();
    void reportHeight();

    std::vector<OKStep> steps_;
    OKStrings strings_;
    bool pinned_;
    double maxContentHeight_;
    std::function<void(double)> onHeight_;
    std::function<void()> onFinish_;
    int index_;
    bool grantedOnArrival_ = false;
    QScrollArea *scroll_;
    QWidget *footer_;
    QVBoxLayout *footerLayout_;
    QTimer *timer_;
};

// Shows a short sequence of pages in a small window of its own, 360 wide, following its
// content's height up to the screen's available height less 40.
class OnboardingKitController {
public:
    OnboardingKitController(std::function<std::vector<OKStep>()> makeSteps,
                            std::function<OKStrings()> strings, std::function<void()> onCompleted,
                            std::function<void()> onClosedByUser,
                            std::vector<std::string> legacyEnv);
    ~OnboardingKitController();

    static constexpr int width = 360;

    void show(bool startAtPermissions);
    QWidget *window() const { return window_; }
    OKRootView *root() const { return root_; }

    // The window's close button.
    void windowWillClose();
    void resize(double height);
    void finish();
    static double maxContentHeight();

private:
    std::function<std::vector<OKStep>()> makeSteps_;
    std::function<OKStrings()> strings_;
    std::function<void()> onCompleted_;
    std::function<void()> onClosedByUser_;
    std::vector<std::string> legacyEnv_;
    QPointer<QWidget> window_;
    OKRootView *root_ = nullptr;
    bool finishing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pictavo
